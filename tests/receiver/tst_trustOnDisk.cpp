// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TolvaneError.h"
#include "receiver/core/Receiver.h"
#include "receiver/core/ScreenPictureSetting.h"
#include "receiver/core/TrustList.h"
#include "support/core/FileSizeLimit.h"
#include "support/core/ReceiverRig.h"

#include <QDir>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

// "Always" written down where the disk says no: a new account without its
// config folder, a full file system, a file size limit. The user's own
// lines must outlive every write that cannot complete.
class tst_trustOnDisk : public QObject
{
    Q_OBJECT

  private slots:
    void alwaysMakesTheConfigFolder_data();
    void alwaysMakesTheConfigFolder();
    void aWriteThatCannotCompleteKeepsTheOldFile_data();
    void aWriteThatCannotCompleteKeepsTheOldFile();
    void theLogNeverSaysAlwaysWhenItWasNotKept();

  private:
    // An empty folder on the small file system that the case will fill, or
    // empty where there is none (run outside onFullDisk.sh).
    QString smallDiskFolder();
};

namespace {

const QByteArray usersFile = "; my own buttons\n[Buttons]\nSlower=Ctrl+Shift+Left\n"
                             "[Program zathura]\nStart=F5\n\n[Trusted]\nRemotes=127.0.0.2\n";

// Gives a marker text instead of failing, so that a missing file shows up as an ordinary mismatch
// in the QCOMPARE of the caller.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

// The file is flushed and closed when it goes out of scope, so the code under test finds it
// finished.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Takes every free block of the file system that holds folder.
bool fill(const QString &folder)
{
    // Plain write() calls are used because they have no buffer in the process: a full file system
    // shows at the very call that meets it.
    const int fd = ::open(QFile::encodeName(folder + QLatin1String("/filler")).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    // A short write still counts as progress. With 10000 bytes left, the loop writes 4096, 4096
    // and perhaps 1808 bytes, and ends at the call that fails.
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), block.size()) > 0) {
    }
    // Less than a block may still be free.
    while (::write(fd, block.constData(), 1) > 0) {
    }
    ::close(fd);
    // Both loops end by a failing write, which is the aim here, so running out of space is
    // reported as success.
    return true;
}

} // namespace

QString tst_trustOnDisk::smallDiskFolder()
{
    const QString disk = qEnvironmentVariable("TOLVANE_TEST_SMALL_DISK");
    if (disk.isEmpty())
        return QString();
    // Emptied of what a case before left there, the filler too.
    const QString folder = disk + QLatin1String("/.config");
    // The filler has to go first: while it holds the blocks, neither the folder nor the user's
    // file could be written for the next row.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

void tst_trustOnDisk::alwaysMakesTheConfigFolder_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::newRow("a new account without ~/.config") << QStringLiteral(".config/tolvane-receiver.conf");
    // Neither "my" nor "my/config" exists, so making just the last folder would not be enough.
    QTest::newRow("XDG_CONFIG_HOME two folders deep") << QStringLiteral("my/config/tolvane-receiver.conf");
}

void tst_trustOnDisk::alwaysMakesTheConfigFolder()
{
    QFETCH(QString, relativePath);
    QTemporaryDir home;
    const QString path = home.filePath(relativePath);
    TrustList trust(path);
    QVERIFY_THROWS_NO_EXCEPTION(trust.allowAlways(QHostAddress(QStringLiteral("192.168.1.23"))));
    // The exact bytes show that a new file gets the one section and nothing else. The list is then
    // read back through a second TrustList, which shares no memory with the first.
    QCOMPARE(contents(path), QByteArray("[Trusted]\nRemotes=192.168.1.23\n"));
    // The next start trusts it still.
    QCOMPARE(TrustList(path).remotes(), QStringList{QStringLiteral("192.168.1.23")});
}

void tst_trustOnDisk::aWriteThatCannotCompleteKeepsTheOldFile_data()
{
    // Three changes on two kinds of failure make six rows. The last column is a piece of the
    // system's own error text, which must reach the user.
    QTest::addColumn<bool>("realDisk");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("why");
    for (const QString &change :
         {QStringLiteral("Always"), QStringLiteral("Remove"), QStringLiteral("Show the screen")}) {
        QTest::addRow("%s on a full file system", qPrintable(change))
            << true << change << QStringLiteral("No space left");
        QTest::addRow("%s beyond the file size limit", qPrintable(change))
            << false << change << QStringLiteral("too large");
    }
}

void tst_trustOnDisk::aWriteThatCannotCompleteKeepsTheOldFile()
{
    QFETCH(bool, realDisk);
    QFETCH(QString, change);
    QFETCH(QString, why);
    // Of the three changes, Always is the one that should leave the newcomer trusted in memory.
    const bool always = change == QLatin1String("Always");

    QTemporaryDir home;
    QString folder = home.path();
    if (realDisk) {
        folder = smallDiskFolder();
        if (folder.isEmpty())
            QSKIP("no small file system of the test's own (tests/support/core/onFullDisk.sh makes one)");
    }
    const QString path = folder + QLatin1String("/tolvane-receiver.conf");
    // The file must be written before the disk is filled or the limit set, or the preparation
    // itself would fail.
    writeFile(path, usersFile);
    TrustList trust(path);
    // The screen's setting lives in the same file as the trusted remotes, so its write puts the
    // same user's lines at risk.
    ScreenPictureSetting screen(path);
    const QHostAddress newcomer(QStringLiteral("127.0.0.3"));
    {
        // Declared outside the if so that the limit lasts through the write below, and ends with
        // this block before the results are looked at. On the full disk it stays null.
        std::unique_ptr<FileSizeLimit> limit;
        if (realDisk)
            QVERIFY(fill(folder));
        else
            limit = std::make_unique<FileSizeLimit>();
        try {
            if (always)
                trust.allowAlways(newcomer);
            else if (change == QLatin1String("Remove"))
                trust.remove(QStringLiteral("127.0.0.2"));
            else
                screen.setShowToPhones(true);
            // Reached when no exception came, which means that a change was reported as kept
            // although it could not be.
            QFAIL(qPrintable(QStringLiteral("the write was reported done; the file holds: ")
                             + QString::fromUtf8(contents(path))));
        } catch (const TolvaneError &error) {
            // What the answer still means, then why.
            const QString lead = always ? QStringLiteral("127.0.0.3 may steer only until the receiver stops: "
                                                         "the trusted remotes")
                                 : change == QLatin1String("Remove")
                                     ? QStringLiteral("127.0.0.2 is trusted again at the next start: "
                                                      "the trusted remotes")
                                     : QStringLiteral("the screen's setting");
            // The message is checked in order: what the answer still means, then the file's path,
            // then a colon. The system's reason behind it is looked for separately, as its full
            // wording is not ours.
            QVERIFY2(error.description().startsWith(lead + QStringLiteral(" cannot be kept in ") + path
                                                    + QStringLiteral(": ")),
                     qPrintable(error.description()));
            QVERIFY2(error.description().contains(why), qPrintable(error.description()));
        }
    }
    QCOMPARE(contents(path), usersFile);
    // No half-written file left beside it.
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // The filler exists on the small disk alone; in the other rows this removes nothing. Hidden
    // files are listed too, so a temporary file with a leading dot would be found.
    left.removeAll(QStringLiteral("filler"));
    QCOMPARE(left, QStringList{QStringLiteral("tolvane-receiver.conf")});
    // Until the receiver stops, the answer holds all the same.
    QCOMPARE(trust.verdict(newcomer) == TrustList::Verdict::Trusted, always);
    // The setting in memory changes in the row that asked for it and stays off in the others, even
    // though the write failed.
    QCOMPARE(screen.showToPhones(), change == QLatin1String("Show the screen"));
}

void tst_trustOnDisk::theLogNeverSaysAlwaysWhenItWasNotKept()
{
    ReceiverRig rig;
    rig.asking = true;
    writeFile(rig.settingsPath(), usersFile);
    rig.start();
    const std::unique_ptr<QTcpSocket> stranger = rig.connectFrom(QHostAddress(QStringLiteral("127.0.0.3")));
    // The answer names a waiting remote, so the test waits until the receiver has held it.
    QTRY_COMPARE(rig.logCount(QStringLiteral("held: not a trusted remote")), 1);
    {
        // The limit covers the answer alone, so that it cannot disturb the start or the checks
        // after it.
        FileSizeLimit limit;
        QVERIFY_THROWS_EXCEPTION(TolvaneError,
                                 rig.receiver->answer(QStringLiteral("127.0.0.3"), TrustAnswer::Always));
    }
    QVERIFY2(rig.logCount(QStringLiteral("let in by the user, always")) == 0, qPrintable(rig.logText()));
    QVERIFY2(
        rig.logCount(QStringLiteral("let in by the user until the receiver stops: Always could not be kept"))
            == 1,
        qPrintable(rig.logText()));
    // The reason is a log line of its own, with the path of the file, besides the line that says
    // how the remote was let in.
    QVERIFY2(rig.logCount(QStringLiteral("-  127.0.0.3 may steer only until the receiver stops: the trusted "
                                         "remotes cannot be kept in ")
                          + rig.settingsPath())
                 == 1,
             qPrintable(rig.logText()));
    QCOMPARE(contents(rig.settingsPath()), usersFile);
}

QTEST_GUILESS_MAIN(tst_trustOnDisk)
#include "tst_trustOnDisk.moc"
