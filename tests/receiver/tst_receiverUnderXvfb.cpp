// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtTcpClient.h"
#include "support/core/ReceiverProcess.h"
#include "support/core/X11TestWindow.h"
#include "support/core/XvfbServer.h"
#include "support/core/spinUntil.h"
#include "support/core/wordOf.h"

#include <QtTest>
#include <functional>
#include <memory>

// End to end: the remote's own socket sends words over loopback to the real
// receiver, which makes keys on an X server of the test's own; a window of
// the test's own sees them.
class tst_receiverUnderXvfb : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    // The tests run in the order declared here and share one server, window, receiver and
    // connection, so a test starts with the window as the one before left it.
    void eachButtonsKeyReachesTheWindow_data();
    void eachButtonsKeyReachesTheWindow();
    void wordsBackToBackMakeTheirKeysInOrder();
    void anUnboundButtonMakesNothing();
    void windowButtonsChangeTheWindow();
    void minimizePressedAgainKeepsTheWindowForNormal();
    void eachProgramGetsItsOwnKeys_data();
    void eachProgramGetsItsOwnKeys();
    void theLossOfTheDisplayIsNoticedAtOnce();

  private:
    void send(const QByteArray &words);
    // Sends the words and returns the keys the window saw, waiting for at least count of them or
    // for the time limit.
    std::vector<std::string> keysAfter(const QByteArray &words, std::size_t count);
    std::vector<std::string> requestsAfter(const char *button, std::size_t count);
    int wordsActedOn();
    // The common wait of keysAfter() and requestsAfter(): true when the receiver has acted on all
    // the words and arrived() holds, false when time runs out.
    bool awaitEvents(const QByteArray &words, const std::function<bool()> &arrived);

    // The server is declared first so that it is destroyed last: the window and the receiver are
    // its clients.
    std::unique_ptr<XvfbServer> xvfb;
    std::unique_ptr<X11TestWindow> window;
    std::unique_ptr<ReceiverProcess> receiver;
    QtTcpClient remote;
};

void tst_receiverUnderXvfb::initTestCase()
{
    xvfb = std::make_unique<XvfbServer>();
    // An empty display means that the server did not start. A skip in initTestCase() skips the
    // tests of the whole class, so they need not check again.
    if (xvfb->display().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no Xvfb to start (install xvfb): ") + xvfb->failure()));
    window = std::make_unique<X11TestWindow>(xvfb->display().toStdString());

    receiver = std::make_unique<ReceiverProcess>(xvfb->display());
    // One binding of the user's own, with modifiers.
    QFile settings(receiver->settingsPath());
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // The later tests count on these: the modifiers of Slower, a Forward for one program that must
    // not reach others, and a program that is not built in.
    settings.write("[Buttons]\nSlower=Ctrl+Shift+F5\n"
                   "[Program evince]\nForward=Right\n"
                   "[Program impressive]\nStart=P\nStop=Q\n");
    // Closing flushes the text, so it is on disk before the receiver starts.
    settings.close();
    // Port 0 lets the system pick a free one, so runs side by side do not clash. start() returns
    // the port that was picked, or 0 if the receiver did not come up.
    const quint16 port = receiver->start(
        {QStringLiteral("--no-window"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
         // The words come faster than a person's; the limit has tests of its own.
         QStringLiteral("--max-rate"), QStringLiteral("0")});
    QVERIFY2(port != 0, qPrintable(receiver->errors()));

    remote.setRemoteHost(QStringLiteral("127.0.0.1"));
    remote.setRemotePort(port);
    remote.Connect();
    QTRY_COMPARE(remote.State(), SocketState::Connected);
    // The client can be connected as soon as the system has completed the handshake, before the
    // receiver has accepted. Its own line shows that it has.
    QTRY_VERIFY(receiver->output().contains(QLatin1String("  connected")));
}

void tst_receiverUnderXvfb::cleanupTestCase()
{
    // Clients go before the server. If the server went first, the receiver would stop by itself
    // for the loss of its display.
    remote.Close();
    receiver.reset();
    window.reset();
    xvfb.reset();
}

void tst_receiverUnderXvfb::send(const QByteArray &words)
{
    remote.SendData(QString::fromLatin1(words));
}

int tst_receiverUnderXvfb::wordsActedOn()
{
    // Matches the start of a log line about one word, up to its first colon. "command9 Minimize:
    // Minimize window failed: no program's window" counts once, since nothing before the second
    // colon begins with command and a number.
    static const QRegularExpression actedOn(QStringLiteral("command\\d+ [^:\n]*: "));
    int count = 0;
    // Counts over the whole output since the start, so callers compare with an earlier count.
    for (auto match = actedOn.globalMatch(receiver->output()); match.hasNext(); match.next())
        ++count;
    return count;
}

bool tst_receiverUnderXvfb::awaitEvents(const QByteArray &words, const std::function<bool()> &arrived)
{
    // The receiver says so for each word as it makes its keys or requests,
    // which leave for the X server with the rest of their read; poll() asks
    // the server for what it made of them.
    const int before = wordsActedOn();
    send(words);
    // The words carry no separator, so they are counted by the "command" at their start; two words
    // sent together give 2.
    const int sent = int(words.count("command"));
    const bool done = spinUntil(
        [&] {
            // Until the log shows all the words, there is no point in asking the window. This also
            // lets a caller that expects no events wait until the receiver has dealt with the
            // word.
            if (wordsActedOn() < before + sent)
                return false;
            window->poll();
            return arrived();
        },
        10000);
    // One more look after the condition is met or time is up, so that events beyond the expected
    // number are recorded and a surplus key fails the comparison.
    window->poll();
    return done;
}

std::vector<std::string> tst_receiverUnderXvfb::keysAfter(const QByteArray &words, std::size_t count)
{
    // Draws in what is still on its way from an earlier test before the list is emptied; the other
    // way round, an old key could be taken for a new one.
    window->poll();
    window->keys.clear();
    // The result is not needed: after a timeout the list is short, and the caller's comparison
    // fails and shows it.
    awaitEvents(words, [&] { return window->keys.size() >= count; });
    return window->keys;
}

void tst_receiverUnderXvfb::eachButtonsKeyReachesTheWindow_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QString>("key");

    // The window reports X keysym names, in which PgDown is Next and PgUp is Prior.
    QTest::newRow("Forward") << wordOf("Forward") << QStringLiteral("Next");
    QTest::newRow("Back") << wordOf("Back") << QStringLiteral("Prior");
    QTest::newRow("Start") << wordOf("Start") << QStringLiteral("F5");
    QTest::newRow("Stop") << wordOf("Stop") << QStringLiteral("Escape");
    QTest::newRow("Music On") << wordOf("Music On") << QStringLiteral("XF86AudioPlay");
    QTest::newRow("Music Off") << wordOf("Music Off") << QStringLiteral("XF86AudioPause");
    QTest::newRow("Slower, bound by the user") << wordOf("Slower") << QStringLiteral("Ctrl+Shift+F5");
}

void tst_receiverUnderXvfb::eachButtonsKeyReachesTheWindow()
{
    QFETCH(QByteArray, word);
    QFETCH(QString, key);

    const std::vector<std::string> keys = keysAfter(word, 1);
    // Compares the whole list, so a key made twice fails as well as a wrong or absent one.
    QVERIFY2(keys == std::vector<std::string>{key.toStdString()},
             qPrintable(QStringLiteral("%1 keys, first %2; receiver said: %3")
                            .arg(keys.size())
                            .arg(keys.empty() ? QString() : QString::fromStdString(keys.front()))
                            .arg(receiver->output().right(300))));
}

void tst_receiverUnderXvfb::wordsBackToBackMakeTheirKeysInOrder()
{
    // Sent in one piece with nothing between the words, so the receiver has to find where one ends
    // and the next begins.
    const QByteArray words = wordOf("Forward") + wordOf("Forward") + wordOf("Back") + wordOf("Forward");
    const std::vector<std::string> keys = keysAfter(words, 4);
    QVERIFY((keys == std::vector<std::string>{"Next", "Next", "Prior", "Next"}));
}

void tst_receiverUnderXvfb::anUnboundButtonMakesNothing()
{
    // Back comes after it, so the key of Quit Slideshow would come first.
    QVERIFY((keysAfter(wordOf("Quit Slideshow") + wordOf("Back"), 1) == std::vector<std::string>{"Prior"}));
    // The log comes through a pipe and may lag behind the key, hence the waiting form.
    QTRY_VERIFY(receiver->output().contains(QLatin1String("command12 Quit Slideshow: does nothing")));
}

// Like keysAfter(), but for what the window manager is asked to do. A count of 0 waits just until
// the receiver has logged the word.
std::vector<std::string> tst_receiverUnderXvfb::requestsAfter(const char *button, std::size_t count)
{
    window->poll();
    window->requests.clear();
    awaitEvents(wordOf(button), [&] { return window->requests.size() >= count; });
    return window->requests;
}

void tst_receiverUnderXvfb::windowButtonsChangeTheWindow()
{
    using Requests = std::vector<std::string>;
    QCOMPARE(requestsAfter("Maximize", 1), Requests{"maximize"});
    QCOMPARE(requestsAfter("Normal", 1), Requests{"unmaximize"});
    // Checked before Minimize so that the unmapped state below is known to be its effect.
    QVERIFY(window->isMapped());
    QCOMPARE(requestsAfter("Minimize", 1), Requests{"iconify"});
    QVERIFY(!window->isMapped());
    // Normal brings back the window that Minimize took away, though it is no
    // longer the active one.
    QCOMPARE(requestsAfter("Normal", 2), (Requests{"activate", "map"}));
    // Leaves the window mapped, as the next test needs it.
    QVERIFY(window->isMapped());
}

void tst_receiverUnderXvfb::minimizePressedAgainKeepsTheWindowForNormal()
{
    using Requests = std::vector<std::string>;
    QCOMPARE(requestsAfter("Minimize", 1), Requests{"iconify"});
    // Now the window manager's own window has the focus, and no program's
    // window is in front: the second Minimize has nothing to minimize.
    const QString nothing = QStringLiteral("command9 Minimize: Minimize window failed: no program's window");
    // The log keeps growing, so only the increase says anything about this press.
    const qsizetype before = receiver->output().count(nothing);
    // Nothing may be requested, so there is no event to wait for; the log line for the word ends
    // the wait.
    QCOMPARE(requestsAfter("Minimize", 0), Requests{});
    QCOMPARE(receiver->output().count(nothing), before + 1);
    // A third press, to show that failing once does not make the receiver forget the window.
    // Normal must still bring back the one from the first press.
    QCOMPARE(requestsAfter("Minimize", 0), Requests{});
    QCOMPARE(requestsAfter("Normal", 2), (Requests{"activate", "map"}));
    QVERIFY(window->isMapped());
}

void tst_receiverUnderXvfb::eachProgramGetsItsOwnKeys_data()
{
    QTest::addColumn<QString>("instance");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QString>("key");
    // What the log says after the word itself: button, action and the program it went to.
    QTest::addColumn<QString>("logged");

    const QByteArray start = wordOf("Start");
    const QByteArray stop = wordOf("Stop");
    const QByteArray forward = wordOf("Forward");
    QTest::newRow("LibreOffice Impress, Start") << "libreoffice"
                                                << "libreoffice-impress" << start << "F5"
                                                << "Start: F5 to LibreOffice Impress";
    QTest::newRow("LibreOffice Impress, Stop") << "libreoffice"
                                               << "libreoffice-impress" << stop << "Escape"
                                               << "Stop: Esc to LibreOffice Impress";
    QTest::newRow("evince, Start") << "evince"
                                   << "Evince" << start << "F5"
                                   << "Start: F5 to evince";
    QTest::newRow("evince, Stop") << "evince"
                                  << "Evince" << stop << "Escape"
                                  << "Stop: Esc to evince";
    QTest::newRow("evince, Forward as the user set it for evince") << "evince"
                                                                   << "Evince" << forward << "Right"
                                                                   << "Forward: Right to evince";
    QTest::newRow("qpdfview, Start") << "qpdfview"
                                     << "qpdfview" << start << "F12"
                                     << "Start: F12 to qpdfview";
    QTest::newRow("qpdfview, Stop") << "qpdfview"
                                    << "qpdfview" << stop << "Escape"
                                    << "Stop: Esc to qpdfview";
    // The user's Forward=Right belongs to another program's section, so the general key must
    // appear here.
    QTest::newRow("qpdfview, Forward as everywhere") << "qpdfview"
                                                     << "qpdfview" << forward << "Next"
                                                     << "Forward: PgDown to qpdfview";
    QTest::newRow("zathura, Start") << "org.pwmt.zathura"
                                    << "Zathura" << start << "F5"
                                    << "Start: F5 to zathura";
    QTest::newRow("zathura, Stop") << "org.pwmt.zathura"
                                   << "Zathura" << stop << "F5"
                                   << "Stop: F5 to zathura";
    // The action is called F, but the key goes without Shift, so the window sees the keysym f.
    QTest::newRow("mupdf, Start") << "mupdf"
                                  << "MuPDF" << start << "f"
                                  << "Start: F to mupdf";
    QTest::newRow("mupdf, Stop") << "mupdf"
                                 << "MuPDF" << stop << "f"
                                 << "Stop: F to mupdf";
    // The log uses the spelling of the settings file's header, not that of the window's class.
    QTest::newRow("a program the user added, Start") << "impressive"
                                                     << "Impressive" << start << "p"
                                                     << "Start: P to impressive";
    QTest::newRow("a program the user added, Stop") << "impressive"
                                                    << "Impressive" << stop << "q"
                                                    << "Stop: Q to impressive";
    // No binding has this name. The general key is sent, and the log falls back on the window's
    // class.
    QTest::newRow("any other program, Start") << "slides"
                                              << "Slides" << start << "F5"
                                              << "Start: F5 to Slides";
}

void tst_receiverUnderXvfb::eachProgramGetsItsOwnKeys()
{
    QFETCH(QString, instance);
    QFETCH(QString, windowClass);
    QFETCH(QByteArray, word);
    QFETCH(QString, key);
    QFETCH(QString, logged);

    // Has to come before the word is sent: the receiver chooses the key by the window in front
    // when it acts.
    window->setClass(instance.toStdString(), windowClass.toStdString());
    const std::vector<std::string> keys = keysAfter(word, 1);
    QVERIFY2(keys == std::vector<std::string>{key.toStdString()},
             qPrintable(QStringLiteral("%1 keys, first %2; receiver said: %3")
                            .arg(keys.size())
                            .arg(keys.empty() ? QString() : QString::fromStdString(keys.front()))
                            .arg(receiver->output().right(300))));
    QTRY_VERIFY2(receiver->output().contains(QLatin1String(word) + QLatin1Char(' ') + logged),
                 qPrintable(receiver->output().right(300)));
}

void tst_receiverUnderXvfb::theLossOfTheDisplayIsNoticedAtOnce()
{
    // A server and a receiver of its own, since this test destroys the display and the shared ones
    // must stay as they are.
    auto ownXvfb = std::make_unique<XvfbServer>();
    // Not a skip this time: initTestCase() has already started a server, so a failure here is a
    // real one.
    QVERIFY(!ownXvfb->display().isEmpty());
    ReceiverProcess ownReceiver(ownXvfb->display());
    QVERIFY2(ownReceiver.start(
                 {QStringLiteral("--no-window"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")})
                 != 0,
             qPrintable(ownReceiver.errors()));
    // Ends the server while the receiver is connected to it and idle.
    ownXvfb.reset();
    // No word comes: the receiver must notice by itself.
    QVERIFY(ownReceiver.process.waitForFinished(20000));
    // The receiver must end in order, with its own exit code and a line that gives the reason.
    // Xlib's default handling of a lost connection would exit with 1 and skip both.
    QCOMPARE(ownReceiver.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(ownReceiver.process.exitCode(), 5);
    QVERIFY2(ownReceiver.output().contains(QLatin1String("  stopping: the X display went away")),
             qPrintable(ownReceiver.output() + ownReceiver.errors()));
}

// No QGuiApplication, which would want a display before the test has started its own.
QTEST_GUILESS_MAIN(tst_receiverUnderXvfb)
#include "tst_receiverUnderXvfb.moc"
