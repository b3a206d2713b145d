// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TolvaneError.h"
#include "platform/qt/QtSettingsStore.h"
#include "support/widgets/FakeTcpClient.h"
#include "support/widgets/MainWindowRig.h"
#include "support/widgets/testMain.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <QStandardPaths>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#endif

// Settings files that are damaged, foreign or out of reach: the defaults are
// read, and nothing that such a file held is ever lost to a write.
class tst_QtSettingsStoreFaults : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void unreadableFilesAreSetAsideBeforeAWrite_data();
    void unreadableFilesAreSetAsideBeforeAWrite();
    void aSecondDamagedFileDoesNotOverwriteTheFirstSetAside();
    void whatCannotBeReplacedIsLeftAsItIs_data();
    void whatCannotBeReplacedIsLeftAsItIs();
    void theWindowStartsFromDefaultsAndKeepsTheDamagedFile();
    void onlyARegularFileIsOpened_data();
    void onlyARegularFileIsOpened();
    void theSetAsideNameIsAlwaysANewFileOfOurOwn_data();
    void theSetAsideNameIsAlwaysANewFileOfOurOwn();

  private:
    void writeFile(const QByteArray &content) const;
    QByteArray readFile(const QString &name) const;

    std::unique_ptr<QTemporaryDir> folder;
    QString iniFile;
};

namespace {

// Gives the same bytes on every run because the seed is fixed, so a failure can be repeated.
// fillRange counts in 32-bit words, hence the division: 4096 bytes are 1024 words. The size must
// be a multiple of four, or the last one to three bytes stay uninitialized.
QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(20261218);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

const QByteArray goodSection = "[Tolvane]\nSettings\\Remote%20IP=10.0.0.9\nSettings\\Remote%20Port=6001\n";

} // namespace

// A new folder for each row also matters for the names checked below: a leftover
// settings.ini.unreadable would push the next file set aside to another name.
void tst_QtSettingsStoreFaults::init()
{
    folder = std::make_unique<QTemporaryDir>();
    iniFile = folder->filePath(QStringLiteral("settings.ini"));
}

// Replaces whatever the file held. A failing check in here leaves only this helper: the test is
// marked as failed, but its caller goes on.
void tst_QtSettingsStoreFaults::writeFile(const QByteArray &content) const
{
    QFile file(iniFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// Gives empty bytes for a missing or unopenable file as well as for an empty one, so compare the
// result with content that is not empty.
QByteArray tst_QtSettingsStoreFaults::readFile(const QString &name) const
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_QtSettingsStoreFaults::unreadableFilesAreSetAsideBeforeAWrite_data()
{
    QTest::addColumn<QByteArray>("content");
    // The section after the garbage is whole, yet its values must not be used: damage in one place
    // rules out the entire file.
    QTest::newRow("a damaged line before the section") << "garbage line\n" + goodSection;
    QTest::newRow("an unclosed section") << "[Tolv\n" + goodSection;
    // Joined from pieces because a NUL inside the literal would end the C string there and lose
    // the rest.
    QTest::newRow("a NUL and bytes that are not UTF-8 in the address")
        << QByteArray("[Tolvane]\nSettings\\Remote%20IP=10.0") + '\0'
               + QByteArray(".0.9\xff\xfe\nSettings\\Remote%20Port=6001\n");
    // 0xe9 opens a three-byte character in UTF-8, but a line break follows. The address line
    // before it is intact and must still give way to the default.
    QTest::newRow("a byte that is not UTF-8 in the port")
        << QByteArray("[Tolvane]\nSettings\\Remote%20IP=10.0.0.9\nSettings\\Remote%20Port=60\xe9\n");
    QTest::newRow("a NUL after the last line") << goodSection + QByteArray(1, '\0');
    // 0xc3 announces a second byte, and the file ends before it comes.
    QTest::newRow("a character cut short at the end")
        << QByteArray("[Tolvane]\nSettings\\Remote%20IP=10.0.0.9\nSettings\\Remote%20Port=6001\xc3");
    QTest::newRow("binary") << QByteArray("\x00\x01[\xff\xfe\n\x80=\x00", 10) + noise(4096);
    // Large enough to show that size does not change the outcome: defaults are read, and the whole
    // content is kept when it is set aside.
    QTest::newRow("huge: 100 MB of noise") << noise(100 * 1024 * 1024);
}

void tst_QtSettingsStoreFaults::unreadableFilesAreSetAsideBeforeAWrite()
{
    QFETCH(QByteArray, content);
    writeFile(content);
    QtSettingsStore store(iniFile);
    // Reading meets the damage first and must neither raise nor return anything from the file.
    QCOMPARE(store.ReadSetting("Tolvane", "Settings", "Remote IP", "192.168.1.101"),
             QStringLiteral("192.168.1.101"));
    QCOMPARE(store.ReadSetting("Tolvane", "Settings", "Remote Port", "50001"), QStringLiteral("50001"));

    QVERIFY_THROWS_NO_EXCEPTION(store.WriteSetting("Tolvane", "Settings", "Remote Port", "7000"));
    // The old content has to survive byte for byte under the new name.
    QVERIFY(readFile(iniFile + QStringLiteral(".unreadable")) == content);
    // With an empty default, 7000 can only come from the file that was written anew.
    QCOMPARE(store.ReadSetting("Tolvane", "Settings", "Remote Port", {}), QStringLiteral("7000"));
    // Readable now: the next write goes into it as usual.
    QVERIFY_THROWS_NO_EXCEPTION(store.WriteSetting("Tolvane", "Settings", "Remote IP", "127.0.0.1"));
    // The exact list shows that the second write set nothing aside: a settings.ini.unreadable-2
    // would be a third entry.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files),
             QStringList({"settings.ini", "settings.ini.unreadable"}));
    // The second write stored the address and had to keep the port from the first.
    QCOMPARE(store.ReadSetting("Tolvane", "Settings", "Remote Port", {}), QStringLiteral("7000"));
}

// One store object lives through both rounds while the file changes underneath it, so it must
// judge the file at the time of each write and not by what it found earlier.
void tst_QtSettingsStoreFaults::aSecondDamagedFileDoesNotOverwriteTheFirstSetAside()
{
    QtSettingsStore store(iniFile);
    writeFile("[first\n");
    store.WriteSetting("Tolvane", "Settings", "Remote IP", "a");
    // Overwrites the good file that the first write left, as if it had been damaged later.
    writeFile("[second\n");
    store.WriteSetting("Tolvane", "Settings", "Remote IP", "b");
    QCOMPARE(readFile(iniFile + QStringLiteral(".unreadable")), QByteArray("[first\n"));
    // The plain name is taken by then, so the second file gets a number, starting at 2.
    QCOMPARE(readFile(iniFile + QStringLiteral(".unreadable-2")), QByteArray("[second\n"));
    QCOMPARE(store.ReadSetting("Tolvane", "Settings", "Remote IP", {}), QStringLiteral("b"));
}

// The rows carry just a keyword; the test builds the matching situation on disk.
void tst_QtSettingsStoreFaults::whatCannotBeReplacedIsLeftAsItIs_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("a folder where the file belongs") << QStringLiteral("folder");
    QTest::newRow("a file where the folder belongs") << QStringLiteral("misplaced");
    QTest::newRow("a file without read permission") << QStringLiteral("unreadable");
}

void tst_QtSettingsStoreFaults::whatCannotBeReplacedIsLeftAsItIs()
{
    QFETCH(QString, what);
    // Differs from iniFile in the misplaced case alone, where iniFile is a plain file standing in
    // the place of the store's folder.
    QString storeFile = iniFile;
    if (what == QLatin1String("folder")) {
        // The inner folder gives the obstacle a content that could be lost; the end of the test
        // looks for it again.
        QVERIFY(QDir().mkpath(iniFile + QStringLiteral("/inside")));
    } else if (what == QLatin1String("misplaced")) {
        writeFile(goodSection);
        storeFile = iniFile + QStringLiteral("/settings.ini");
    } else {
#ifdef Q_OS_UNIX
        if (::geteuid() == 0)
            QSKIP("Root reads a file whatever its permissions say.");
#endif
#ifdef Q_OS_WIN
        QSKIP("Qt can take only the write permission from a file on Windows.");
#endif
        writeFile(goodSection);
        // The owner may write but not read. A store that asked only whether the file can be
        // written would overwrite content it had never seen.
        QVERIFY(QFile::setPermissions(iniFile, QFileDevice::WriteOwner));
    }

    QtSettingsStore store(storeFile);
    QCOMPARE(store.ReadSetting("Tolvane", "Settings", "Remote IP", "192.168.1.101"),
             QStringLiteral("192.168.1.101"));
    if (what == QLatin1String("unreadable")) {
        // Out of reach but not lost: set aside whole, then written anew.
        QVERIFY_THROWS_NO_EXCEPTION(store.WriteSetting("Tolvane", "Settings", "Remote IP", "x"));
        // Read permission has to be given back before the content can be compared: readFile would
        // otherwise return nothing.
        QVERIFY(QFile::setPermissions(iniFile + QStringLiteral(".unreadable"), QFileDevice::ReadOwner));
        QCOMPARE(readFile(iniFile + QStringLiteral(".unreadable")), goodSection);
        return;
    }
    // The folder and misplaced rows end up here. The write has to raise and leave what stands in
    // its way untouched.
    QVERIFY_THROWS_EXCEPTION(TolvaneError, store.WriteSetting("Tolvane", "Settings", "Remote IP", "x"));
    if (what == QLatin1String("folder"))
        QVERIFY(QFileInfo(iniFile + QStringLiteral("/inside")).isDir());
    else
        QCOMPARE(readFile(iniFile), goodSection);
}

void tst_QtSettingsStoreFaults::theWindowStartsFromDefaultsAndKeepsTheDamagedFile()
{
    const QByteArray damaged = "not a line of ours\n" + goodSection;
    writeFile(damaged);
    QtSettingsStore store(iniFile);
    {
        QStringList ignored;
        // The rig lives in a block of its own, so the window is gone before the files are
        // examined.
        MainWindowRig rig(store, std::make_unique<FakeTcpClient>(ignored));
        QCOMPARE(rig.textBox(QStringLiteral("txtIP"))->text(), QStringLiteral("192.168.1.101"));
        QCOMPARE(rig.textBox(QStringLiteral("txtPort"))->text(), QStringLiteral("50001"));
        rig.textBox(QStringLiteral("txtIP"))->setText(QStringLiteral("127.0.0.1"));
        // Nothing in this test writes to the store directly. The new address has to be stored by
        // the window before the block ends.
        rig.window->close();
    }
    QCOMPARE(readFile(iniFile + QStringLiteral(".unreadable")), damaged);
    QCOMPARE(store.ReadSetting("Tolvane", "Settings", "Remote IP", {}), QStringLiteral("127.0.0.1"));
    // Holds whether the window stored the port or left it out, as the default is the same. What it
    // rules out is the 6001 of the damaged file.
    QCOMPARE(store.ReadSetting("Tolvane", "Settings", "Remote Port", "50001"), QStringLiteral("50001"));
}

void tst_QtSettingsStoreFaults::onlyARegularFileIsOpened_data()
{
    QTest::addColumn<bool>("nativeStore");
    QTest::addColumn<bool>("throughALink");
    QTest::newRow("a FIFO") << false << false;
    QTest::newRow("a link to a FIFO") << false << true;
    QTest::newRow("a FIFO where the user's own store belongs") << true << false;
}

// Puts a FIFO where the store expects its file, with a thread ready to feed anyone who opens it. A
// store that opened it would return the thread's text instead of the default; the final checks
// make sure that the failed write did not move or replace it.
void tst_QtSettingsStoreFaults::onlyARegularFileIsOpened()
{
#ifndef Q_OS_UNIX
    QSKIP("FIFOs are a Unix matter.");
#else
    QFETCH(bool, nativeStore);
    QFETCH(bool, throughALink);
    // The native path has to be the one that a store built without a path uses, or the FIFO would
    // stand where nobody looks.
    const QString storeFile =
        nativeStore
            ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Tolvane.conf"
            : iniFile;
    // Without a link, the FIFO itself has the store's name. With one, it lies beside it and the
    // link gets that name.
    const QString fifo = throughALink ? folder->filePath(QStringLiteral("fifo")) : storeFile;
    // The folder of the user's own store may not exist yet; for the other rows this changes
    // nothing.
    QVERIFY(QDir().mkpath(QFileInfo(storeFile).path()));
    // mkfifo fails when the name is already in use, so a settings file left at this path would
    // stop the test here.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    if (throughALink)
        QVERIFY(QFile::link(fifo, storeFile));
    // Whoever opens the FIFO to read gets a readable section from it, as
    // often as it asks, instead of hanging; nobody should.
    std::atomic<bool> done = false;
    // The thread keeps its own copy of the path but only a reference to done, so it must be joined
    // before done goes out of scope. The guard below sees to that.
    std::thread writer([path = QFile::encodeName(fifo), &done] {
        const QByteArray section = "[Tolvane]\nSettings\\Remote%20IP=from the fifo\n";
        while (!done) {
            // Blocks until somebody opens the other end for reading.
            const int fd = ::open(path.constData(), O_WRONLY);
            if (fd < 0)
                return;
            // Woken by the guard and not by a store, so there is nothing to feed.
            if (done) {
                ::close(fd);
                return;
            }
            [[maybe_unused]] const ssize_t written = ::write(fd, section.constData(), section.size());
            ::close(fd);
        }
    });
    // Runs on every way out, a failed check included: destroying a thread that is still joinable
    // would end the whole program. The flag is set before the FIFO is opened, so that a writer
    // woken by the opening finds it set. The descriptor is closed only after the join, because the
    // writer may have tested the flag just before it changed and still be about to open its end.
    const auto release = qScopeGuard([&] {
        done = true;
        // Without O_NONBLOCK this would wait for a writer, and hang if the thread had already
        // returned.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        writer.join();
        ::close(fd);
        // Needed for the native row, whose FIFO lies outside the temporary folder and would
        // otherwise outlive the test.
        QFile::remove(storeFile);
    });

    std::unique_ptr<QtSettingsStore> store =
        nativeStore ? std::make_unique<QtSettingsStore>() : std::make_unique<QtSettingsStore>(iniFile);
    // An answer of "from the fifo" would mean that the store had opened it.
    QCOMPARE(store->ReadSetting("Tolvane", "Settings", "Remote IP", "192.168.1.101"),
             QStringLiteral("192.168.1.101"));
    QCOMPARE(store->ReadSetting("Tolvane", "Settings", "Remote Port", "50001"), QStringLiteral("50001"));
    // Unlike a damaged regular file, a FIFO is not set aside: the write has to raise.
    QVERIFY_THROWS_EXCEPTION(TolvaneError, store->WriteSetting("Tolvane", "Settings", "Remote Port", "7000"));
    struct stat status;
    // lstat looks at the name itself, so a regular file or a link put in its place would be
    // noticed.
    QCOMPARE(::lstat(QFile::encodeName(fifo).constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
    if (throughALink)
        QCOMPARE(QFileInfo(storeFile).symLinkTarget(), fifo);
#endif
}

// Each target catches another mistake when the set-aside name is a link. Writing through the first
// fails for want of a folder, through the second it creates a file elsewhere, and through the
// third it destroys a file that belongs to someone else.
void tst_QtSettingsStoreFaults::theSetAsideNameIsAlwaysANewFileOfOurOwn_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("a dangling link into a missing folder") << QStringLiteral("missing/elsewhere") << false;
    QTest::newRow("a dangling link beside the file") << QStringLiteral("elsewhere") << false;
    QTest::newRow("a link to someone's file") << QStringLiteral("someones") << true;
}

void tst_QtSettingsStoreFaults::theSetAsideNameIsAlwaysANewFileOfOurOwn()
{
#ifndef Q_OS_UNIX
    QSKIP("Links of this kind are a Unix matter.");
#else
    QFETCH(QString, target);
    QFETCH(bool, targetExists);
    const QString targetFile = folder->filePath(target);
    const QByteArray someones = "not ours\n";
    if (targetExists) {
        QFile file(targetFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(someones);
    }
    // Takes the first set-aside name before the store needs it.
    const QString link = iniFile + QStringLiteral(".unreadable");
    QVERIFY(QFile::link(targetFile, link));
    const QByteArray damaged = "[Tolv\n" + goodSection;
    writeFile(damaged);

    QtSettingsStore store(iniFile);
    QVERIFY_THROWS_NO_EXCEPTION(store.WriteSetting("Tolvane", "Settings", "Remote Port", "7000"));
    QCOMPARE(QFileInfo(link).symLinkTarget(), targetFile);
    // A file created through a dangling link would show up here.
    QCOMPARE(QFileInfo::exists(targetFile), targetExists);
    if (targetExists)
        QCOMPARE(readFile(targetFile), someones);
    // The link counts as a taken name even when it points nowhere. A check that follows links
    // would see the dangling ones as free.
    QCOMPARE(readFile(iniFile + QStringLiteral(".unreadable-2")), damaged);
    QCOMPARE(store.ReadSetting("Tolvane", "Settings", "Remote Port", {}), QStringLiteral("7000"));
#endif
}

TOLVANE_TEST_MAIN(tst_QtSettingsStoreFaults)
#include "tst_QtSettingsStoreFaults.moc"
