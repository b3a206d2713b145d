// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/run/LogSummary.h"
#include "receiver/run/ReceiverRun.h"
#include "receiver/window/frmReceiver.h"
#include "receiverTestMain.h"
#include "support/core/FakeKeyMaker.h"
#include "support/core/ReceiverProcess.h"
#include "support/core/runUntilIdle.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/socket.h>

namespace {

// What a run printed, a line at a time.
struct Printed
{
    // One entry per line: a text of "a\nb" passed to toOut() adds two entries here, while toErr()
    // keeps each text whole.
    QStringList out;
    QStringList err;
    ReceiverRun::Print toOut()
    {
        // The returned function holds a pointer to this object, so a Printed has to be declared
        // before the ReceiverRun that prints into it and be destroyed after it.
        return [this](const QString &text) { out << text.split(QLatin1Char('\n')); };
    }
    ReceiverRun::Print toErr()
    {
        return [this](const QString &text) { err << text; };
    }
    qsizetype count(const QString &part) const
    {
        // Counts lines of out, not occurrences: a line that holds the part twice counts once, and
        // err is not searched.
        return std::count_if(out.begin(), out.end(),
                             [&](const QString &line) { return line.contains(part); });
    }
};

ReceiverOptions loopbackOptions()
{
    // Port 0 lets the system pick a free port, so tests can run side by side; the number is read
    // back from the running receiver afterwards.
    ReceiverOptions options;
    options.address = QHostAddress(QStringLiteral("127.0.0.1"));
    options.port = 0;
    options.dryRun = true;
    options.web = false;
    return options;
}

std::unique_ptr<QTcpSocket> connectFrom(const QString &from, quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    if (!socket->bind(QHostAddress(from)))
        qWarning("cannot bind %s", qPrintable(from));
    socket->connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
    // This works although the receiver shares the thread and its event loop stands still
    // meanwhile: the system completes the connection from the listening queue before anyone
    // accepts it.
    if (!socket->waitForConnected(5000))
        qWarning("not connected: %s", qPrintable(socket->errorString()));
    return socket;
}

bool canListenOn(const QHostAddress &address, quint16 port)
{
    // The probe gives the port back when it goes out of scope, so asking does not itself occupy
    // it.
    QTcpServer again;
    return again.listen(address, port);
}

} // namespace

// The one start path, for the console and the window: in this process over
// loopback with real widgets, and as the real program.
class tst_receiverRun : public QObject
{
    Q_OBJECT

  private slots:
    // QtTest pairs these by name: the slot ending in _data fills the table, and the slot without
    // the ending runs once for each row.
    void quitEndsTheRun_data();
    void quitEndsTheRun();
    void signalsEndTheWindowToo_data();
    void signalsEndTheWindowToo();
    void theWindowWritesTheConsolesLines();
    void aTakenPortIsNoWaiting();
    void closingTheQuestionLetsTheRemoteGoAndAsksAgain();
    void aCloseAndReconnectStormBuysNoNewBurst_data();
    void aCloseAndReconnectStormBuysNoNewBurst();
    void repeatedLinesAreSummarized();
    void aConnectionStormKeepsTheLogSmall();

  private:
    // Shared by the tests, so each one that needs a trust list names its own file in it and none
    // reads what another left behind.
    QTemporaryDir folder;
};

void tst_receiverRun::quitEndsTheRun_data()
{
    QTest::addColumn<bool>("accessKey");
    QTest::newRow("the Quit button") << false;
    QTest::newRow("Alt+Q") << true;
}

// Quit ends it: no more keys, both ports free, the remote told, status 0.
void tst_receiverRun::quitEndsTheRun()
{
    QFETCH(bool, accessKey);
    ReceiverOptions options = loopbackOptions();
    options.trusted = {QHostAddress(QStringLiteral("127.0.0.2"))};
#if defined(TOLVANE_WEB_REMOTE)
    // The browser remote gets a system-chosen port too, which is why its number has to be found in
    // the printed lines further down.
    options.web = true;
    options.webGiven = true;
    options.webAddress = QHostAddress(QStringLiteral("127.0.0.1"));
    options.webPort = 0;
#endif
    TrustList trust(folder.filePath(QStringLiteral("quit.conf")));
    for (const QHostAddress &address : options.trusted)
        trust.addGiven(address);
    Printed printed;
    ReceiverRun run(options, defaultButtonActions(), trust, true, printed.toOut(), printed.toErr());
    // An empty optional means there is no exit status yet: the run is up and exec() can follow.
    QCOMPARE(run.start(), std::optional<int>());
    QVERIFY(run.window());
    QVERIFY(QTest::qWaitForWindowExposed(run.window()));
    // Taken now, since the number is still needed once the run has ended and stopped listening.
    const quint16 port = run.receiver().port();
    auto remote = connectFrom(QStringLiteral("127.0.0.2"), port);
    remote->write("command3");
    // The waiting check turns the event loop, which is what lets the receiver in this same thread
    // read the word at all.
    QTRY_COMPARE(printed.count(QStringLiteral("command3 Start: F5 (dry run)")), 1);
#if defined(TOLVANE_WEB_REMOTE)
    const QRegularExpression web(QStringLiteral("Browser remote on port (\\d+)"));
    const QRegularExpressionMatch found = web.match(printed.out.join(QLatin1Char('\n')));
    QVERIFY2(found.hasMatch(), qPrintable(printed.out.join(QLatin1Char('\n'))));
    const auto webPort = static_cast<quint16>(found.captured(1).toUInt());
#endif

    // A QPointer turns null when its window is deleted, so it can be tested after exec() where a
    // plain pointer would dangle.
    QPointer<frmReceiver> window = run.window();
    // Queued with a zero delay so that the click or key arrives inside run.exec(), not before the
    // loop it has to end is running.
    QTimer::singleShot(0, window, [window, accessKey] {
        if (accessKey)
            QTest::keyClick(window, Qt::Key_Q, Qt::AltModifier);
        else
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("cmdQuit")), Qt::LeftButton);
    });
    // Only a run that never ends goes past this: a failure, not a wait.
    QTimer stuck;
    stuck.setSingleShot(true);
    // Status 99 makes the comparison with 0 below fail, so a hung run shows up as a failed test.
    connect(&stuck, &QTimer::timeout, this, [] { QCoreApplication::exit(99); });
    stuck.start(20000);
    QCOMPARE(run.exec(), 0);
    QVERIFY(printed.count(QStringLiteral("  -  stopping: Quit")) == 1);
    QVERIFY(!window);
    // The run object still exists here, so the port must have been given up by quitting and not by
    // the destructor.
    QVERIFY(canListenOn(options.address, port));
#if defined(TOLVANE_WEB_REMOTE)
    QVERIFY(canListenOn(options.webAddress, webPort));
#endif
    QTRY_COMPARE(remote->state(), QAbstractSocket::UnconnectedState);
    // Nothing listens any more.
    QTcpSocket again;
    again.connectToHost(options.address, port);
    QVERIFY(!again.waitForConnected(5000));
    // Still the one line from command3: nothing was pressed between the quit and here.
    QCOMPARE(printed.count(QStringLiteral("(dry run)")), 1);
}

void tst_receiverRun::signalsEndTheWindowToo_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("signalName");
    QTest::newRow("SIGTERM, as systemctl --user stop") << int(SIGTERM) << QStringLiteral("SIGTERM");
    QTest::newRow("SIGINT") << int(SIGINT) << QStringLiteral("SIGINT");
    QTest::newRow("SIGHUP, as at logout") << int(SIGHUP) << QStringLiteral("SIGHUP");
}

// The real program with its window, on no screen at all.
void tst_receiverRun::signalsEndTheWindowToo()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, signalName);
    ReceiverProcess receiver;
    receiver.setEnvironment(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-9"));
    // The offscreen platform draws without a display server, so the Wayland name set above need
    // not exist.
    receiver.setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QVERIFY2(receiver.start(
                 {QStringLiteral("--dry-run"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")})
                 != 0,
             qPrintable(receiver.errors()));
    // Makes sure the signal goes to the variant with a window, not to one that fell back to the
    // console.
    QVERIFY(receiver.output().contains(QLatin1String("with a window")));
    ::kill(static_cast<pid_t>(receiver.process.processId()), signalNumber);
    QVERIFY2(receiver.process.waitForFinished(10000), qPrintable(receiver.output()));
    // A process killed by the signal's default action would count as a crash exit; a normal exit
    // with status 0 shows that the program caught it and left its loop.
    QCOMPARE(receiver.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(receiver.process.exitCode(), 0);
    QVERIFY2(receiver.output().contains(QLatin1String("  -  stopping on ") + signalName),
             qPrintable(receiver.output()));
}

// The same start-up lines and the same log lines as the console's.
void tst_receiverRun::theWindowWritesTheConsolesLines()
{
    // The remote's address is trusted on the command line, and the two passes differ only in
    // --no-window.
    const QStringList arguments{QStringLiteral("--dry-run"), QStringLiteral("--listen"),
                                QStringLiteral("127.0.0.1:0"), QStringLiteral("--trust"),
                                QStringLiteral("127.0.0.1")};
    QStringList console;
    QStringList window;
    for (bool withWindow : {false, true}) {
        ReceiverProcess receiver;
        receiver.setEnvironment(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-9"));
        receiver.setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const quint16 port =
            receiver.start(withWindow ? arguments : arguments + QStringList{QStringLiteral("--no-window")});
        QVERIFY2(port != 0, qPrintable(receiver.errors()));
        QTcpSocket remote;
        remote.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
        QVERIFY(remote.waitForConnected(5000));
        remote.write("command1");
        // Waiting for this line before reading the output keeps a pass from being compared half
        // finished.
        QTRY_VERIFY2(receiver.output().contains(QLatin1String("command1 Forward: PgDown (dry run)")),
                     qPrintable(receiver.output()));
        // Each line without its time stamp and the remote's port.
        QStringList lines;
        for (QString line : receiver.output().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            line.remove(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d [\\d:.]+  ")));
            line.remove(QRegularExpression(QStringLiteral(":\\d+  ")));
            line.remove(QRegularExpression(QStringLiteral("port \\d+")));
            // Greedy up to the last slash, so "/tmp/ab/x.conf" leaves "x.conf" and differing
            // folders do not matter.
            line.remove(QRegularExpression(QStringLiteral("/\\S*/")));
            // Only the text before the first semicolon is compared, and the window's own suffix is
            // cut, as these are allowed to differ.
            lines << line.section(QLatin1Char(';'), 0, 0).section(QLatin1String(", with a window"), 0, 0);
        }
        (withWindow ? window : console) = lines;
    }
    QCOMPARE(window, console);
}

void tst_receiverRun::aTakenPortIsNoWaiting()
{
    QTcpServer taken;
    // With no port given the system picks one, and this server holds it until the test ends.
    QVERIFY(taken.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
    ReceiverOptions options = loopbackOptions();
    options.port = taken.serverPort();
    Printed printed;
    ReceiverRun run(options, defaultButtonActions(), TrustList(folder.filePath(QStringLiteral("taken.conf"))),
                    true, printed.toOut(), printed.toErr());
    // A port in use does not end a run that has a window: it starts all the same, and the labels
    // tell what happened.
    QCOMPARE(run.start(), std::optional<int>());
    auto *address = run.window()->findChild<QLabel *>(QStringLiteral("lblAddress"));
    auto *state = run.window()->findChild<QLabel *>(QStringLiteral("lblState"));
    auto *problem = run.window()->findChild<QLabel *>(QStringLiteral("lblProblem"));
    QCOMPARE(address->text(), QStringLiteral("Not listening"));
    QVERIFY2(!state->text().contains(QLatin1String("Waiting")), qPrintable(state->text()));
    // Only the opening is checked; what follows it is left open.
    QVERIFY(problem->text().startsWith(QLatin1String("Nothing can connect: ")));
}

// The close box answers nothing: the stranger is let go, not refused, and
// asked about again when it comes back.
void tst_receiverRun::closingTheQuestionLetsTheRemoteGoAndAsksAgain()
{
    Printed printed;
    ReceiverRun run(loopbackOptions(), defaultButtonActions(),
                    TrustList(folder.filePath(QStringLiteral("prompt.conf"))), true, printed.toOut(),
                    printed.toErr());
    QCOMPARE(run.start(), std::optional<int>());
    // The same prompt object serves both questions, so being visible again after close() means it
    // was asked anew.
    frmTrustPrompt &prompt = run.window()->trustPrompt();
    auto remote = connectFrom(QStringLiteral("127.0.0.2"), run.receiver().port());
    QTRY_VERIFY(prompt.isVisible());
    QVERIFY(prompt.close());
    QTRY_COMPARE(remote->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(run.receiver().waiting().isEmpty());
    // Ask, and not a refusal, shows that closing the prompt stored no answer for this address.
    QCOMPARE(run.receiver().admission(QHostAddress(QStringLiteral("127.0.0.2"))), Admission::Ask);
    remote = connectFrom(QStringLiteral("127.0.0.2"), run.receiver().port());
    QTRY_VERIFY(prompt.isVisible());
    QCOMPARE(prompt.address(), QStringLiteral("127.0.0.2"));
}

// A remote that closes and comes again at once keeps what it had used of
// its allowance: it is filed under the address taken when it came, since a
// closed socket has none any more.
void tst_receiverRun::aCloseAndReconnectStormBuysNoNewBurst_data()
{
    QTest::addColumn<bool>("reset");
    QTest::newRow("closed") << false;
    QTest::newRow("reset") << true;
}

void tst_receiverRun::aCloseAndReconnectStormBuysNoNewBurst()
{
    QFETCH(bool, reset);
    ReceiverOptions options = loopbackOptions();
    FakeKeyMaker keys;
    QStringList log;
    // A Receiver on its own, without a ReceiverRun. The options, keys and log it works with are
    // declared first and so outlive it.
    Receiver receiver(
        options, defaultButtonActions(), keys,
        [&log](const QString &peer, const QString &text) { log << peer + QStringLiteral("  ") + text; });
    receiver.listen();
    constexpr int rounds = 30;
    // Each round sends a full burst. If every connection began with a fresh allowance, 30 rounds
    // would make about 30 bursts of keys.
    constexpr int wordsEach = WordRateLimit::defaultBurst;
    QElapsedTimer clock;
    clock.start();
    // Each comes once the one before was let in, sends its burst and
    // closes: the next one may replace a connection that is closed already.
    for (int i = 0; i < rounds; ++i) {
        auto remote = connectFrom(QStringLiteral("127.0.0.2"), receiver.port());
        // The log is cumulative, so round i waits for line i + 1 before it sends.
        QTRY_COMPARE(log.filter(QStringLiteral("  connected")).size(), i + 1);
        remote->write(QByteArray("command1").repeated(wordsEach));
        QVERIFY(remote->waitForBytesWritten(5000));
        // Its words are read; its close is not, when the next one comes.
        QVERIFY(runUntilIdle());
        if (reset) {
            // Lingering switched on with zero seconds makes the close send a reset instead of an
            // orderly end. It has to be set before abort(), which gives up the descriptor.
            const linger immediate{1, 0};
            ::setsockopt(static_cast<int>(remote->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediate,
                         sizeof immediate);
            remote->abort();
            continue;
        }
        remote->disconnectFromHost();
        // The disconnect may already have finished at once, and waiting on an unconnected socket
        // would return false and fail the test.
        if (remote->state() != QAbstractSocket::UnconnectedState)
            QVERIFY(remote->waitForDisconnected(5000));
    }
    QTRY_VERIFY(!receiver.hasRemote());
    // Rounded up in the receiver's favour: 2.4 s counts as 3, which allows one burst plus three
    // seconds' refill.
    const qint64 seconds = clock.elapsed() / 1000 + 1;
    const qsizetype allowance = WordRateLimit::defaultBurst + WordRateLimit::defaultPerSecond * seconds;
    QVERIFY2(keys.made.size() <= allowance,
             qPrintable(QStringLiteral("%1 keys in %2 s, against an allowance of %3")
                            .arg(keys.made.size())
                            .arg(seconds)
                            .arg(allowance)));
    // The lower bound shows that words did get through; without it, a receiver that made no keys
    // would pass.
    QVERIFY(keys.made.size() >= WordRateLimit::defaultBurst);
}

// The first few of a kind each second, then a count.
void tst_receiverRun::repeatedLinesAreSummarized()
{
    QStringList written;
    LogSummary summary([&written](const QString &line) { written << line; });
    // A hundred different ports but one text: the kind goes by the text, not by the peer.
    for (int port = 50000; port < 50100; ++port)
        summary.line(QStringLiteral("192.0.2.5:%1").arg(port),
                     QStringLiteral("refused: not a trusted remote"));
    summary.line(QStringLiteral("-"), QStringLiteral("paused: no key is made until it goes on again"));
    // The refused kind has used up its lines, yet the paused line is still written at once because
    // it is a kind of its own. The count has not come yet, as no event loop has turned since.
    QCOMPARE(written.size(), LogSummary::linesPerKind + 1);
    QVERIFY(written.first().endsWith(QLatin1String("  192.0.2.5:50000  refused: not a trusted remote")));
    QVERIFY(written.last().endsWith(QLatin1String("paused: no key is made until it goes on again")));
    // Said within about a second, with the count.
    QTRY_COMPARE_WITH_TIMEOUT(written.size(), LogSummary::linesPerKind + 2, 5000);
    QVERIFY2(
        written.last().endsWith(QStringLiteral("  -  %1 more lines like \"refused: not a trusted remote\" "
                                               "in that second")
                                    .arg(100 - LogSummary::linesPerKind)),
        qPrintable(written.last()));
    // A kind that has gone quiet starts afresh.
    QTRY_VERIFY_WITH_TIMEOUT(
        (summary.line(QStringLiteral("192.0.2.5:1"), QStringLiteral("refused: not a trusted remote")),
         written.last().endsWith(QLatin1String("192.0.2.5:1  refused: not a trusted remote"))),
        5000);
}

// The program's own log under a storm of connections.
void tst_receiverRun::aConnectionStormKeepsTheLogSmall()
{
    Printed printed;
    // Passes false where the tests that use window() pass true.
    ReceiverRun run(loopbackOptions(), defaultButtonActions(),
                    TrustList(folder.filePath(QStringLiteral("storm.conf"))), false, printed.toOut(),
                    printed.toErr());
    QCOMPARE(run.start(), std::optional<int>());
    constexpr int connections = 60;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < connections; ++i) {
        auto remote = connectFrom(QStringLiteral("127.0.0.2"), run.receiver().port());
        // Waiting for each remote to be in and then gone keeps one from replacing another, so all
        // 60 are really let in.
        QTRY_VERIFY(run.receiver().hasRemote());
        remote->abort();
        QTRY_VERIFY(!run.receiver().hasRemote());
    }
    const qint64 seconds = clock.elapsed() / 1000 + 1;
    QTRY_VERIFY_WITH_TIMEOUT(printed.count(QStringLiteral("more lines like \"connected\"")) >= 1, 5000);
    // The two leading spaces leave out "disconnected" and the summary's quoted "connected". One
    // second is added because the log's seconds need not line up with this clock: a storm of 0.8 s
    // gives seconds = 1 and may touch two of them.
    QVERIFY2(printed.count(QStringLiteral("  connected")) <= LogSummary::linesPerKind * (seconds + 1),
             qPrintable(printed.out.join(QLatin1Char('\n'))));
}

TOLVANE_RECEIVER_TEST_MAIN(tst_receiverRun)

#include "tst_receiverRun.moc"
