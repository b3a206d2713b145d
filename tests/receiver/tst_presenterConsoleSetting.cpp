// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TolvaneError.h"
#include "receiver/core/ReceiverOptions.h"
#include "receiver/core/ScreenPictureSetting.h"
#include "receiver/core/TrustList.h"

#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QtTest>

// "Show the screen on paired phones" in the receiver's settings file, in a
// folder of the test's own, beside the buttons and the trusted remotes.
class tst_presenterConsoleSetting : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void reads_data();
    void reads();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
    void keepsTheRestOfTheFile();
    void aSettingThatCannotBeKeptStillHolds();
    void theConsoleTurnsItOnByItsOption();

  private:
    QString write(const QByteArray &text);
    QByteArray fileText();

    std::unique_ptr<QTemporaryDir> folder;
    QString path;
};

// Qt Test calls this before each test function and each data row, so no row sees a file that
// another one wrote. Replacing the pointer deletes the folder before it, with what it holds.
void tst_presenterConsoleSetting::init()
{
    folder = std::make_unique<QTemporaryDir>();
    // Only the path is made here, not the file: the row "no file: off" depends on that.
    path = folder->filePath(QStringLiteral("tolvane-receiver.conf"));
}

QString tst_presenterConsoleSetting::write(const QByteArray &text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

// A missing file gives the same empty result as an empty one. The bytes come back as they are, so
// a comparison also covers blank lines and order.
QByteArray tst_presenterConsoleSetting::fileText()
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_presenterConsoleSetting::reads_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("on");
    // Empty text stands for no file at all: reads() then skips the writing.
    QTest::newRow("no file: off") << QByteArray() << false;
    QTest::newRow("on") << QByteArray("[Screen]\nShowToPhones=yes\n") << true;
    QTest::newRow("off") << QByteArray("[Screen]\nShowToPhones=no\n") << false;
    // The section, the name and the value each differ in case from the usual spelling.
    QTest::newRow("case does not matter") << QByteArray("[screen]\nshowtophones=YES\n") << true;
    QTest::newRow("another section's ShowToPhones is not ours")
        << QByteArray("[General]\nForward=Next\n[Other]\nShowToPhones=yes\n") << false;
}

void tst_presenterConsoleSetting::reads()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, on);
    if (!text.isEmpty())
        write(text);
    QCOMPARE(ScreenPictureSetting(path).showToPhones(), on);
}

void tst_presenterConsoleSetting::refusesWhatItCannotRead_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("a value neither yes nor no")
        << QByteArray("[Screen]\nShowToPhones=perhaps\n")
        << QStringLiteral("line 2: [Screen] holds only ShowToPhones=yes or ShowToPhones=no, not "
                          "\"ShowToPhones=perhaps\"");
    QTest::newRow("another name") << QByteArray("\n[Screen]\n\nShow=yes\n")
                                  << QStringLiteral("line 4: [Screen] holds only");
}

void tst_presenterConsoleSetting::refusesWhatItCannotRead()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    write(text);
    try {
        // The file is read by the constructor, so the error must come from here, before anyone
        // asks for the value.
        ScreenPictureSetting setting(path);
        QFAIL("read without a word");
    } catch (const TolvaneError &error) {
        QVERIFY2(error.description().startsWith(path) && error.description().contains(message),
                 qPrintable(error.description()));
    }
}

void tst_presenterConsoleSetting::keepsTheRestOfTheFile()
{
    // There is no [Screen] section yet, so the setter has to add one at the end and leave the rest
    // byte for byte.
    write("; the buttons\n[General]\nForward=Next\n\n[Trusted]\nRemotes=192.168.1.23\n");
    ScreenPictureSetting setting(path);
    setting.setShowToPhones(true);
    QCOMPARE(ScreenPictureSetting(path).showToPhones(), true);
    QCOMPARE(fileText(),
             QByteArray("; the buttons\n[General]\nForward=Next\n\n[Trusted]\nRemotes=192.168.1.23\n"
                        "\n[Screen]\nShowToPhones=yes\n"));
    // The trusted remotes' own writing leaves it be, and it theirs.
    TrustList trust(path);
    trust.allowAlways(QHostAddress(QStringLiteral("192.168.1.24")));
    QCOMPARE(ScreenPictureSetting(path).showToPhones(), true);
    setting.setShowToPhones(false);
    QCOMPARE(ScreenPictureSetting(path).showToPhones(), false);
    QCOMPARE(TrustList(path).remotes(),
             QStringList({QStringLiteral("192.168.1.23"), QStringLiteral("192.168.1.24")}));
    QVERIFY(fileText().startsWith("; the buttons\n[General]\nForward=Next\n"));
}

void tst_presenterConsoleSetting::aSettingThatCannotBeKeptStillHolds()
{
    // A missing folder is made; a file where the folder belongs cannot be.
    QFile inTheWay(folder->filePath(QStringLiteral("a file, not a folder")));
    // Opening creates the file, and a path that goes on below a regular file can be neither read
    // nor made.
    QVERIFY(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    const QString missing = inTheWay.fileName() + QStringLiteral("/tolvane-receiver.conf");
    // Outside the try block on purpose: a settings file that is not there is no error when
    // reading, only when writing.
    ScreenPictureSetting setting(missing);
    try {
        setting.setShowToPhones(true);
        QFAIL("kept where it cannot be");
    } catch (const TolvaneError &error) {
        QVERIFY2(error.description().contains(missing), qPrintable(error.description()));
    }
    // The error tells that the choice was not saved, yet the object has already taken it, so it
    // holds for as long as the object lives.
    QVERIFY(setting.showToPhones());
}

void tst_presenterConsoleSetting::theConsoleTurnsItOnByItsOption()
{
    const QString program = QStringLiteral("tolvane-receiver");
    QVERIFY(!parseReceiverOptions({program}).screenToPhones);
    QVERIFY(parseReceiverOptions({program, QStringLiteral("--screen-to-phones")}).screenToPhones);
    QVERIFY(receiverHelpText().contains(QLatin1String("--screen-to-phones")));
    try {
        // Each option is right by itself; only the pair is refused, since --no-web takes away the
        // page that would show the screen.
        parseReceiverOptions({program, QStringLiteral("--screen-to-phones"), QStringLiteral("--no-web")});
        QFAIL("a screen for phones that no page shows");
    } catch (const TolvaneError &error) {
        QVERIFY2(error.description().contains(QLatin1String("--no-web turns off")),
                 qPrintable(error.description()));
    }
}

QTEST_GUILESS_MAIN(tst_presenterConsoleSetting)
#include "tst_presenterConsoleSetting.moc"
