// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WaylandDesktop.h"

#include "platform/qt/QtTcpClient.h"
#include "receiver/core/ReceiverOptions.h"
#include "receiver/run/ReceiverRun.h"
#include "receiver/window/frmReceiver.h"
#include "support/core/endsWithItsParent.h"
#include "support/core/spinUntil.h"
#include "support/core/wordOf.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

// GNOME's question refused at the start, then asked again from the window
// and allowed: the receiver's own run, window and all, on a headless mutter
// with its portal, the question answered through AT-SPI; a native Wayland
// window of the test's own sees the key that follows.
class tst_askAgainOnGnome : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void aRefusalIsSaidAndAskingAgainMakesKeys();

  private:
    std::unique_ptr<WaylandDesktop> desktop;
    QProcess window;
    QString windowText;
    QTemporaryDir config;
    QStringList logged;
    std::unique_ptr<ReceiverRun> run;
};

void tst_askAgainOnGnome::initTestCase()
{
    desktop = std::make_unique<WaylandDesktop>(WaylandDesktop::Kind::Gnome);
    if (!desktop->start() && desktop->notInstalled())
        QSKIP(qPrintable(QStringLiteral("GNOME cannot run here: ") + desktop->failure()));
    QVERIFY2(desktop->failure().isEmpty(), qPrintable(desktop->failure()));
    // The receiver runs in this process: it takes the desktop's session as
    // its own, before anything here has opened a bus.
    const QProcessEnvironment session = desktop->clientEnvironment();
    for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                             "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE"})
        qputenv(name, session.value(QLatin1String(name)).toLocal8Bit());
    qunsetenv("DISPLAY");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));

    window.setProcessEnvironment(session);
    endsWithItsParent(window);
    window.start(QStringLiteral(TOLVANE_KEY_LOG_PATH), {QStringLiteral("tolvane-key-log")});
    QVERIFY(spinUntil(
        [&] {
            windowText += QString::fromUtf8(window.readAllStandardOutput());
            return windowText.contains(QLatin1String("activated")) || window.state() == QProcess::NotRunning;
        },
        20000));
}

void tst_askAgainOnGnome::cleanupTestCase()
{
    run.reset();
    if (window.state() != QProcess::NotRunning) {
        window.kill();
        window.waitForFinished(5000);
    }
    desktop.reset();
}

void tst_askAgainOnGnome::aRefusalIsSaidAndAskingAgainMakesKeys()
{
    const ReceiverOptions options = parseReceiverOptions(
        {QStringLiteral("tolvane-receiver"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
         QStringLiteral("--no-web"), QStringLiteral("--max-rate"), QStringLiteral("0"),
         QStringLiteral("--key-maker"), QStringLiteral("portal")});
    TrustList trust;
    trust.addGiven(QHostAddress(QStringLiteral("127.0.0.1")));
    const auto keep = [this](const QString &text) { logged << text; };
    run = std::make_unique<ReceiverRun>(options, ProgramBindings(), trust, true, keep, keep);

    // The window shows first and says what GNOME will ask; then GNOME asks,
    // and the answer is no: the window says so and offers to ask again.
    desktop->answerDialog(false);
    QCOMPARE(run->start(), std::optional<int>());
    QVERIFY(run->window());
    auto *notice = run->window()->findChild<QLabel *>(QStringLiteral("lblKeysNotice"));
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QVERIFY(notice->text().contains(QLatin1String("GNOME asks you to allow remote interaction")));
    QVERIFY(notice->text().contains(QLatin1String("the default keys are used")));
    QVERIFY2(logged.join(QLatin1Char('\n'))
                 .contains(QLatin1String("GNOME asks you to allow remote interaction each time Tolvane "
                                         "Receiver starts")),
             qPrintable(logged.join(QLatin1Char('\n'))));
    frmReceiver *shown = run->window();
    QVERIFY(shown);
    auto *askAgain = shown->findChild<QPushButton *>(QStringLiteral("cmdAskAgain"));
    auto *refused = shown->findChild<QLabel *>(QStringLiteral("lblKeysRefused"));
    QVERIFY(askAgain && refused);
    QTRY_VERIFY_WITH_TIMEOUT(askAgain->isVisible(), 60000);
    QVERIFY(desktop->answered());
    QVERIFY(refused->isVisible());
    QVERIFY(refused->text().contains(QLatin1String("You did not allow remote interaction")));

    // Asked again, and allowed: the refusal goes, and keys are made.
    desktop->answerDialog(true);
    QTest::mouseClick(askAgain, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!askAgain->isVisible(), 60000);
    QVERIFY(desktop->answered());
    QVERIFY(!refused->isVisible());
    // The button goes on a failure too: the log tells which it was.
    QVERIFY2(logged.join(QLatin1Char('\n'))
                 .contains(QLatin1String("remote interaction allowed: keys are made now")),
             qPrintable(logged.join(QLatin1Char('\n'))));

    QtTcpClient remote;
    remote.setRemoteHost(QStringLiteral("127.0.0.1"));
    remote.setRemotePort(run->receiver().port());
    remote.Connect();
    QTRY_COMPARE(remote.State(), SocketState::Connected);
    remote.SendData(QString::fromLatin1(wordOf("Back")));
    QVERIFY2(spinUntil(
                 [&] {
                     windowText += QString::fromUtf8(window.readAllStandardOutput());
                     return windowText.contains(QLatin1String("key Prior"));
                 },
                 10000),
             qPrintable(windowText + logged.mid(logged.size() - 4).join(QLatin1Char('\n'))));
    remote.Close();
}

QTEST_MAIN(tst_askAgainOnGnome)
#include "tst_askAgainOnGnome.moc"
