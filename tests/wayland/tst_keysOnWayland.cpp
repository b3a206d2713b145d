// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WaylandDesktop.h"

#include "platform/qt/QtTcpClient.h"
#include "support/core/ReceiverProcess.h"
#include "support/core/endsWithItsParent.h"
#include "support/core/spinUntil.h"
#include "support/core/wordOf.h"

#include <QtTest>
#include <memory>

// End to end on a real Wayland desktop, headless: the remote's own socket
// sends words over loopback to the real receiver, which makes its keys the
// way this desktop takes them (sway: the virtual keyboard; KDE: the
// RemoteDesktop portal); a native Wayland window of the test's own, with
// the focus, says what reached it. TOLVANE_WAYLAND_DESKTOP names the desktop.
class tst_keysOnWayland : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void theFirstKeyArrives();
    void eachButtonsKeyReachesTheWindow_data();
    void eachButtonsKeyReachesTheWindow();
    void wordsBackToBackMakeTheirKeysInOrder();
    void theProgramInFrontGetsItsOwnKeys();
    void windowButtonsChangeTheWindow();
    void theRouteForThisDesktopIsChosen();
    void aRouteThisDesktopLacksIsNamed();
    void theEndOfTheDesktopIsNoticedAtOnce();
    void aRefusalIsSaidAndNoKeyArrives();

  private:
    void startReceiver(ReceiverProcess &process, const QStringList &arguments);
    // The keys that reach the window after the words are sent, once there
    // are count of them (or none come for a while).
    QStringList keysAfter(const QByteArray &words, int count);
    bool awaitLine(const QString &line, int milliseconds = 10000);
    static bool refusing()
    {
        return qEnvironmentVariable("TOLVANE_WAYLAND_ANSWER") == QLatin1String("refuse");
    }
    void readWindow();

    WaylandDesktop::Kind kind = WaylandDesktop::Kind::Sway;
    std::unique_ptr<WaylandDesktop> desktop;
    QProcess window;
    QStringList windowLines;
    std::unique_ptr<ReceiverProcess> receiver;
    QtTcpClient remote;
};

void tst_keysOnWayland::readWindow()
{
    while (window.canReadLine())
        windowLines << QString::fromUtf8(window.readLine()).trimmed();
}

bool tst_keysOnWayland::awaitLine(const QString &line, int milliseconds)
{
    return spinUntil(
               [&] {
                   readWindow();
                   return windowLines.contains(line) || window.state() == QProcess::NotRunning;
               },
               milliseconds)
           && windowLines.contains(line);
}

void tst_keysOnWayland::startReceiver(ReceiverProcess &process, const QStringList &arguments)
{
    const QProcessEnvironment environment = desktop->clientEnvironment();
    for (const QString &name : environment.keys())
        if (name != QLatin1String("HOME") && name != QLatin1String("XDG_CONFIG_HOME"))
            process.setEnvironment(name, environment.value(name));
    if (!arguments.contains(QLatin1String("--print-config")))
        process.start(arguments);
}

void tst_keysOnWayland::initTestCase()
{
    const QString named = qEnvironmentVariable("TOLVANE_WAYLAND_DESKTOP", QStringLiteral("sway"));
    kind = named == QLatin1String("kde")     ? WaylandDesktop::Kind::Kde
           : named == QLatin1String("gnome") ? WaylandDesktop::Kind::Gnome
                                             : WaylandDesktop::Kind::Sway;
    desktop = std::make_unique<WaylandDesktop>(kind);
    // Skipped only where the desktop is not installed; one that is and does
    // not start is a failure.
    if (!desktop->start() && desktop->notInstalled())
        QSKIP(qPrintable(QStringLiteral("this desktop cannot run here: ") + desktop->failure()));
    QVERIFY2(desktop->failure().isEmpty(), qPrintable(desktop->failure()));

    window.setProcessEnvironment(desktop->clientEnvironment());
    endsWithItsParent(window);
    window.start(QStringLiteral(TOLVANE_KEY_LOG_PATH), {QStringLiteral("tolvane-key-log")});
    // Shown and made the active window; the keyboard's focus comes with the
    // first keyboard, which may be the receiver's own.
    QVERIFY2(spinUntil(
                 [&] {
                     readWindow();
                     return windowLines.filter(QStringLiteral("activated")).size() > 0
                            || window.state() == QProcess::NotRunning;
                 },
                 20000),
             qPrintable(QString::fromLocal8Bit(window.readAllStandardError())));
    QVERIFY(window.state() == QProcess::Running);
    // TOLVANE_WAYLAND_ANSWER=refuse: GNOME's question is to be refused, by
    // the one case that looks at that.
    if (refusing())
        return;

    receiver = std::make_unique<ReceiverProcess>();
    QFile settings(receiver->settingsPath());
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // Bindings of the user's own, with modifiers, and one for the window's
    // own program (known on sway by its app_id).
    settings.write("[Buttons]\nSlower=Ctrl+Shift+F5\nFaster=Alt+Period\nQuit Slideshow=Meta+Q\n"
                   "[Program tolvane-key-log]\nStop=Q\n");
    settings.close();
    // GNOME asks first, before the receiver listens: the answer waits for
    // its dialog.
    if (kind == WaylandDesktop::Kind::Gnome)
        desktop->answerDialog(true);
    startReceiver(*receiver, {QStringLiteral("--no-window"), QStringLiteral("--listen"),
                              QStringLiteral("127.0.0.1:0"), QStringLiteral("--max-rate"),
                              QStringLiteral("0"), QStringLiteral("--key-maker"), desktop->keyRoute()});
    const QRegularExpression listening(QStringLiteral("listening on port (\\d+)"));
    QVERIFY2(spinUntil(
                 [&] {
                     return listening.match(receiver->output()).hasMatch()
                            || receiver->process.state() == QProcess::NotRunning;
                 },
                 30000),
             qPrintable(receiver->errors()));
    const QRegularExpressionMatch match = listening.match(receiver->output());
    QVERIFY2(match.hasMatch(), qPrintable(receiver->output() + receiver->errors()));

    remote.setRemoteHost(QStringLiteral("127.0.0.1"));
    remote.setRemotePort(static_cast<quint16>(match.captured(1).toUInt()));
    remote.Connect();
    QTRY_COMPARE(remote.State(), SocketState::Connected);
    QTRY_VERIFY(receiver->output().contains(QLatin1String("  connected")));
}

void tst_keysOnWayland::cleanupTestCase()
{
    remote.Close();
    receiver.reset();
    if (window.state() != QProcess::NotRunning) {
        window.kill();
        window.waitForFinished(5000);
    }
    desktop.reset();
}

QStringList tst_keysOnWayland::keysAfter(const QByteArray &words, int count)
{
    readWindow();
    const qsizetype before = windowLines.size();
    const auto keys = [&] {
        return windowLines.mid(before).filter(QRegularExpression(QStringLiteral("^key ")));
    };
    remote.SendData(QString::fromLatin1(words));
    spinUntil(
        [&] {
            readWindow();
            return keys().size() >= count;
        },
        10000);
    return keys();
}

void tst_keysOnWayland::theFirstKeyArrives()
{
    // A new keyboard's or session's first key is the one that gets lost.
    QCOMPARE(keysAfter(wordOf("Forward"), 1), QStringList{QStringLiteral("key Next")});
}

void tst_keysOnWayland::eachButtonsKeyReachesTheWindow_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QString>("key");

    QTest::newRow("Forward") << wordOf("Forward") << QStringLiteral("key Next");
    QTest::newRow("Back") << wordOf("Back") << QStringLiteral("key Prior");
    QTest::newRow("Start") << wordOf("Start") << QStringLiteral("key F5");
    QTest::newRow("Music On") << wordOf("Music On") << QStringLiteral("key XF86AudioPlay");
    QTest::newRow("Music Off") << wordOf("Music Off") << QStringLiteral("key XF86AudioPause");
    QTest::newRow("Slower, Ctrl and Shift held") << wordOf("Slower") << QStringLiteral("key Ctrl+Shift+F5");
    QTest::newRow("Faster, Alt held") << wordOf("Faster") << QStringLiteral("key Alt+period");
    QTest::newRow("Quit Slideshow, Meta held") << wordOf("Quit Slideshow") << QStringLiteral("key Meta+q");
}

void tst_keysOnWayland::eachButtonsKeyReachesTheWindow()
{
    QFETCH(QByteArray, word);
    QFETCH(QString, key);

    QCOMPARE(keysAfter(word, 1), QStringList{key});
    // The modifiers are let go: the next key comes bare.
    QCOMPARE(keysAfter(wordOf("Back"), 1), QStringList{QStringLiteral("key Prior")});
}

void tst_keysOnWayland::wordsBackToBackMakeTheirKeysInOrder()
{
    QByteArray words;
    QStringList expected;
    for (int round = 0; round < 10; ++round) {
        words += wordOf("Forward") + wordOf("Slower") + wordOf("Back");
        expected << QStringLiteral("key Next") << QStringLiteral("key Ctrl+Shift+F5")
                 << QStringLiteral("key Prior");
    }
    QCOMPARE(keysAfter(words, int(expected.size())), expected);
}

void tst_keysOnWayland::theProgramInFrontGetsItsOwnKeys()
{
    if (kind == WaylandDesktop::Kind::Gnome) {
        // GNOME tells no program which window is in front: the defaults,
        // as the receiver said before GNOME asked.
        QCOMPARE(keysAfter(wordOf("Stop"), 1), QStringList{QStringLiteral("key Escape")});
        const QString said = receiver->output();
        const qsizetype asks =
            said.indexOf(QLatin1String("GNOME asks you to allow remote interaction each time "
                                       "Tolvane Receiver starts"));
        QVERIFY2(asks >= 0 && asks < said.indexOf(QLatin1String("listening on port")), qPrintable(said));
        QVERIFY(said.contains(
            QLatin1String("the [Program NAME] keys do not apply here, and the default keys are used")));
        return;
    }
    // sway names the window in front by its app_id, KWin by its resource
    // class, which is the same for a native Wayland window.
    QCOMPARE(keysAfter(wordOf("Stop"), 1), QStringList{QStringLiteral("key q")});
    QTRY_VERIFY(receiver->output().contains(QLatin1String("Stop: Q to tolvane-key-log")));
}

void tst_keysOnWayland::windowButtonsChangeTheWindow()
{
    const auto said = [&] { return qPrintable(windowLines.join(QLatin1Char('|'))); };
    // sway calls a tiled window maximized, and Maximize makes it full screen.
    const QString maximized = kind == WaylandDesktop::Kind::Sway
                                  ? QStringLiteral("state maximized fullscreen activated")
                                  : QStringLiteral("state maximized activated");
    const QString normal = kind == WaylandDesktop::Kind::Sway ? QStringLiteral("state maximized activated")
                                                              : QStringLiteral("state activated");
    windowLines.clear();
    remote.SendData(QString::fromLatin1(wordOf("Maximize")));
    QVERIFY2(awaitLine(maximized), said());
    windowLines.clear();
    remote.SendData(QString::fromLatin1(wordOf("Normal")));
    QVERIFY2(awaitLine(normal), said());

    // Minimize puts it away, twice over; Normal brings it back with the focus.
    windowLines.clear();
    remote.SendData(QString::fromLatin1(wordOf("Minimize")));
    QVERIFY2(awaitLine(QStringLiteral("unfocus")), said());
    // GNOME brings it back only through gnome-shell's Alt+Tab, which a bare
    // mutter has not; nor does GNOME say that nothing is in front.
    if (kind == WaylandDesktop::Kind::Gnome)
        return;
    remote.SendData(QString::fromLatin1(wordOf("Minimize")));
    QTRY_VERIFY(
        receiver->output().contains(QLatin1String("no program's window is in front (the one minimized")));
    windowLines.clear();
    remote.SendData(QString::fromLatin1(wordOf("Normal")));
    QVERIFY2(awaitLine(QStringLiteral("focus")), said());
    // Back where it was (on sway in the tiling, not floating): keys reach it again.
    QCOMPARE(keysAfter(wordOf("Forward"), 1), QStringList{QStringLiteral("key Next")});
}

void tst_keysOnWayland::theRouteForThisDesktopIsChosen()
{
    ReceiverProcess asked;
    startReceiver(asked, {QStringLiteral("--print-config")});
    QCOMPARE(asked.run({QStringLiteral("--print-config")}), 0);
    QVERIFY2(
        asked.output().startsWith(
            QStringLiteral("; Keys are made through: %1 (chosen for this session").arg(desktop->keyRoute())),
        qPrintable(asked.output()));
}

void tst_keysOnWayland::aRouteThisDesktopLacksIsNamed()
{
    // sway has no RemoteDesktop portal; KWin and mutter give their virtual
    // keyboards to input methods only.
    const bool sway = kind == WaylandDesktop::Kind::Sway;
    ReceiverProcess asked;
    startReceiver(asked, {QStringLiteral("--print-config")});
    QCOMPARE(asked.run({QStringLiteral("--no-window"), QStringLiteral("--listen"),
                        QStringLiteral("127.0.0.1:0"), QStringLiteral("--key-maker"),
                        sway ? QStringLiteral("portal") : QStringLiteral("virtual-keyboard")}),
             5);
    QVERIFY2(
        asked.errors().contains(sway ? QLatin1String("the desktop's portal refused CreateSession")
                                     : QLatin1String("the Wayland compositor offers no virtual keyboard")),
        qPrintable(asked.errors()));
}

void tst_keysOnWayland::theEndOfTheDesktopIsNoticedAtOnce()
{
    // No word is sent: the receiver must notice by itself, not at the next
    // one. TOLVANE_WAYLAND_END=compositor ends KDE's compositor, not its portal.
    const bool compositorEnds = kind == WaylandDesktop::Kind::Sway
                                || qEnvironmentVariable("TOLVANE_WAYLAND_END") == QLatin1String("compositor");
    if (compositorEnds)
        desktop->killCompositor();
    else
        desktop->killPortal();
    QVERIFY(receiver->process.waitForFinished(10000));
    QCOMPARE(receiver->process.exitCode(), 5);
    const QString said = compositorEnds ? QStringLiteral("the Wayland compositor went away")
                                        : QStringLiteral("the desktop's portal went away");
    QVERIFY2(
        receiver->output().contains(QStringLiteral("stopping: %1; no key can be made any more").arg(said)),
        qPrintable(receiver->output()));
}

void tst_keysOnWayland::aRefusalIsSaidAndNoKeyArrives()
{
    if (!refusing())
        QSKIP("run with TOLVANE_WAYLAND_ANSWER=refuse on GNOME");
    ReceiverProcess refused;
    desktop->answerDialog(false);
    startReceiver(refused,
                  {QStringLiteral("--no-window"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                   QStringLiteral("--key-maker"), QStringLiteral("portal")});
    // start() returns once it has ended, or after a while of not listening.
    QVERIFY2(refused.process.state() == QProcess::NotRunning || refused.process.waitForFinished(60000),
             qPrintable(refused.output()));
    QVERIFY(desktop->answered());
    QCOMPARE(refused.process.exitCode(), 5);
    QVERIFY2(refused.errors().contains(QLatin1String("the request to allow remote interaction was refused")),
             qPrintable(refused.errors()));
    QVERIFY(!refused.output().contains(QLatin1String("listening")));
    readWindow();
    QCOMPARE(windowLines.filter(QRegularExpression(QStringLiteral("^key "))), QStringList());
}

QTEST_GUILESS_MAIN(tst_keysOnWayland)
#include "tst_keysOnWayland.moc"
