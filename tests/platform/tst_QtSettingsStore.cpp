// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TolvaneError.h"
#include "platform/qt/QtSettingsStore.h"
#include "support/core/textsToStore.h"
#include "support/widgets/testMain.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// The real per-user store, always inside a temporary folder.
class tst_QtSettingsStore : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void textsRoundTripExactly_data();
    void textsRoundTripExactly();
    void missingKeysGiveTheirDefaultsIndependently();
    void theUsersStoreLivesInTheConfigurationFolder();
    void unreadableOrGarbledFilesGiveTheDefaults_data();
    void unreadableOrGarbledFilesGiveTheDefaults();
    void aWriteThatCannotBeStoredRaises();
    void aWriteReplacesTheFileWhole();

  private:
    // Owns the folder on disk: replacing or destroying the object deletes the folder with all that
    // a test left in it.
    std::unique_ptr<QTemporaryDir> folder;
    QString iniFile;
};

// Qt Test calls this before each test function and each data row, so no row meets settings written
// by another. Only the path is set here. The file does not exist yet, which is why a first read
// has to give its default.
void tst_QtSettingsStore::init()
{
    folder = std::make_unique<QTemporaryDir>();
    iniFile = folder->filePath(QStringLiteral("settings.ini"));
}

void tst_QtSettingsStore::textsRoundTripExactly_data()
{
    addTextsThatMustRoundTrip();
}

void tst_QtSettingsStore::textsRoundTripExactly()
{
    QFETCH(QString, text);
    {
        // The inner block ends the writing store before the second one is made, so the text is
        // read back by an object that never held it.
        QtSettingsStore store(iniFile);
        QVERIFY_THROWS_NO_EXCEPTION(store.WriteSetting("Tolvane", "Settings", "Remote IP", text));
    }
    QtSettingsStore again(iniFile);
    // An empty text that was dropped instead of stored would come back as "default" and fail here.
    QCOMPARE(again.ReadSetting("Tolvane", "Settings", "Remote IP", QStringLiteral("default")), text);
}

// The four defaults differ, so a wrong answer shows which lookup it came from.
void tst_QtSettingsStore::missingKeysGiveTheirDefaultsIndependently()
{
    QtSettingsStore store(iniFile);
    QCOMPARE(store.ReadSetting("Tolvane", "Settings", "Remote IP", "d1"), QStringLiteral("d1"));
    store.WriteSetting("Tolvane", "Settings", "Remote Port", "7");
    // Writing the port creates the file and the section, but must not make its missing neighbour
    // look present.
    QCOMPARE(store.ReadSetting("Tolvane", "Settings", "Remote IP", "d1"), QStringLiteral("d1"));
    QCOMPARE(store.ReadSetting("Tolvane", "Settings", "Remote Port", "d2"), QStringLiteral("7"));
    // The first two names are part of the key as well: with either of them changed, the 7 stored
    // above must not be found.
    QCOMPARE(store.ReadSetting("Other", "Settings", "Remote Port", "d3"), QStringLiteral("d3"));
    QCOMPARE(store.ReadSetting("Tolvane", "Other", "Remote Port", "d4"), QStringLiteral("d4"));
}

void tst_QtSettingsStore::theUsersStoreLivesInTheConfigurationFolder()
{
#ifdef Q_OS_WIN
    QSKIP("The user's store on Windows is the registry, tested with a key of its own in "
          "tst_RegistrySettingsStore");
#endif
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Keeps the test off the real settings of whoever runs it. The store below takes no path, so
    // when the variable does not point into the temporary folder, the test has to stop before that
    // store is made.
    QVERIFY(configHome.startsWith(QDir::tempPath()));
    QtSettingsStore store;
    store.WriteSetting("Tolvane", "Settings", "Remote Port", "6001");
    QVERIFY(QFile::exists(configHome + QStringLiteral("/Tolvane.conf")));
    // A fresh store with an empty default: 6001 can only come from what was stored.
    QCOMPARE(QtSettingsStore().ReadSetting("Tolvane", "Settings", "Remote Port", {}), QStringLiteral("6001"));
}

void tst_QtSettingsStore::unreadableOrGarbledFilesGiveTheDefaults_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("asFolder");
    // The length is passed because the bytes begin with a NUL, where a plain C string would end.
    QTest::newRow("binary junk") << QByteArray("\x00\xff\xfe[[[=\x01\n\x80Remote IP\n", 18) << false;
    // An unquoted comma makes QSettings read the value as a list, here "a" and "b". That is not a
    // text, so the default is expected instead of a joined or shortened value.
    QTest::newRow("a list where a text belongs")
        << QByteArray("[Tolvane]\nSettings\\Remote%20IP=a, b\n") << false;
    QTest::newRow("a folder where the file belongs") << QByteArray() << true;
}

void tst_QtSettingsStore::unreadableOrGarbledFilesGiveTheDefaults()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, asFolder);
    if (asFolder) {
        QVERIFY(QDir().mkpath(iniFile));
    } else {
        // The block closes the file at its end, so the bytes are on disk before the store looks
        // for them.
        QFile file(iniFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QtSettingsStore store(iniFile);
    QCOMPARE(store.ReadSetting("Tolvane", "Settings", "Remote IP", "192.168.1.101"),
             QStringLiteral("192.168.1.101"));
}

void tst_QtSettingsStore::aWriteThatCannotBeStoredRaises()
{
    // A file where the folder should be stops root too.
    const QString notAFolder = folder->filePath(QStringLiteral("config"));
    QFile blocker(notAFolder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Made outside the try block: the failure has to come from the write, not from building the
    // store.
    QtSettingsStore store(notAFolder + QStringLiteral("/settings.ini"));
    try {
        store.WriteSetting("Tolvane", "Settings", "Remote IP", "x");
        QFAIL("the failed write was not reported");
    } catch (const TolvaneError &error) {
        // The message has to name the setting that was not stored.
        QVERIFY2(error.description().contains(QStringLiteral("Remote IP")), qPrintable(error.description()));
    }
}

void tst_QtSettingsStore::aWriteReplacesTheFileWhole()
{
#ifdef Q_OS_UNIX
    // Written beside and renamed over the old file, so that a crash half way
    // leaves the old file or the new one, never a torn one.
    QtSettingsStore store(iniFile);
    // Creates the file, so that the next write has an old one to replace.
    store.WriteSetting("Tolvane", "Settings", "Remote IP", "first");
    struct stat before
    {
    };
    QCOMPARE(::stat(QFile::encodeName(iniFile).constData(), &before), 0);
    // Another key than before, so that the last check can show that the first setting was carried
    // over into the new file.
    store.WriteSetting("Tolvane", "Settings", "Remote Port", "second");
    struct stat after
    {
    };
    QCOMPARE(::stat(QFile::encodeName(iniFile).constData(), &after), 0);
    // Rewriting in place would keep the inode number. A replacement is created while the old file
    // still exists, so the two numbers must differ.
    QVERIFY(before.st_ino != after.st_ino);
    // Hidden files are listed too, so that a temporary file left beside the settings would be
    // noticed.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.ini"});
    QCOMPARE(store.ReadSetting("Tolvane", "Settings", "Remote IP", {}), QStringLiteral("first"));
#else
    QSKIP("checked where files have inode numbers");
#endif
}

TOLVANE_TEST_MAIN(tst_QtSettingsStore)
#include "tst_QtSettingsStore.moc"
