// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/make/makeLoginStart.h"
#include "receiver/core/Receiver.h"
#include "receiver/window/frmReceiver.h"
#include "receiverTestMain.h"
#include "support/core/FakeKeyMaker.h"
#include "support/core/FileSizeLimit.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Always clicked where the settings file cannot be written: the window
// says so, and that the remote steers only until the receiver stops.
class tst_trustPromptOnDisk : public QObject
{
    Q_OBJECT

  private slots:
    void alwaysThatCannotBeKeptIsSaidInTheWindow();
};

// The whole path is run: a remote connects, the window asks, Always is clicked and the save fails.
// What must hold afterwards is that the message is shown, the remote steers all the same, and the
// file is unchanged.
void tst_trustPromptOnDisk::alwaysThatCannotBeKeptIsSaidInTheWindow()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tolvane-receiver.conf"));
    // The file already holds sections of its own, so the byte for byte comparison at the end also
    // shows that a failed save neither emptied nor shortened it.
    const QByteArray usersFile = "[Buttons]\nSlower=Ctrl+Shift+Left\n[Program zathura]\nStart=F5\n";
    {
        // The block closes the file, and so writes it out, before TrustList is given the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(usersFile);
    }
    ReceiverOptions options;
    options.address = QHostAddress(QStringLiteral("127.0.0.7"));
    // Port 0 lets the system pick a free one; receiver.port() tells which.
    options.port = 0;
    FakeKeyMaker keys;
    QStringList logLines;
    Receiver receiver(options, defaultButtonActions(), keys,
                      [&logLines](const QString &, const QString &text) { logLines << text; });
    receiver.setTrust(TrustList(path), true);
    receiver.listen();
    const std::unique_ptr<LoginStart> loginStart = makeLoginStart();
    frmReceiver window(receiver, *loginStart, QStringLiteral("/opt/tolvane-receiver"), QString());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTcpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress(QStringLiteral("127.0.0.2"))));
    stranger.connectToHost(receiver.address(), receiver.port());
    QVERIFY(stranger.waitForConnected(5000));
    QTRY_VERIFY(window.trustPrompt().isVisible());
    {
        // The limit's scope is the click alone; it has ended before the file is read back.
        FileSizeLimit limit;
        QTest::mouseClick(window.trustPrompt().findChild<QPushButton *>(QStringLiteral("cmdAlways")),
                          Qt::LeftButton);
    }
    auto *problem = window.findChild<QLabel *>(QStringLiteral("lblProblem"));
    QTRY_VERIFY(problem->isVisible());
    QVERIFY2(problem->text().contains(QStringLiteral("127.0.0.2 may steer only until the receiver stops: the "
                                                     "trusted remotes cannot be kept in %1: ")
                                          .arg(path)),
             qPrintable(problem->text()));
    // The log callback drops the peer and keeps the text, and contains() on a list compares whole
    // entries, so this must be the full line.
    QVERIFY2(!logLines.contains(QStringLiteral("let in by the user, always")),
             qPrintable(logLines.join('\n')));
    QCOMPARE(receiver.remoteAddress(), QStringLiteral("127.0.0.2"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), usersFile);
}

TOLVANE_RECEIVER_TEST_MAIN(tst_trustPromptOnDisk)

#include "tst_trustPromptOnDisk.moc"
