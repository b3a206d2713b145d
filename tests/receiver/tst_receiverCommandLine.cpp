// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/core/ReceiverProcess.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>

// The program as a user starts it: its options, its messages and its exit
// status.
class tst_receiverCommandLine : public QObject
{
    Q_OBJECT

  private slots:
    void showsItsVersionAndHelp();
    void refusesAWrongCommandLine_data();
    void refusesAWrongCommandLine();
    void saysWhenThePortIsTaken();
    void saysWhenTheAddressIsNotThisComputers();
#if defined(TOLVANE_WEB_REMOTE)
    void saysWhenTheWebPortIsTaken();
    void goesOnWithoutTheWebRemoteWhenItsDefaultPortIsTaken();
    void noWebServesNoPage();
#endif
    void refusesAWrongSettingsFile();
    void refusesASettingsFileThatIsAFifo();
    void announcesThatEveryAddressMayConnect_data();
    void announcesThatEveryAddressMayConnect();
    void listensOnBothStacksForIPv6sAnyAddress();
    void aLogReaderThatGoesAwayEndsNothing();
    void printsTheTableInForce();
    void namesAWaylandSessionWithoutX11_data();
    void namesAWaylandSessionWithoutX11();
    void theWindowOnWaylandSaysWhyNoKeysAreMade();
    void theWindowStaysWhenThePortIsTaken();
    void saysPlainlyWhoMaySteer_data();
    void saysPlainlyWhoMaySteer();
    void listensOnEveryAddressLogsAndStopsCleanly_data();
    void listensOnEveryAddressLogsAndStopsCleanly();
};

void tst_receiverCommandLine::showsItsVersionAndHelp()
{
    ReceiverProcess version;
    // run() gives the exit status once the program has ended, so the whole output is there to
    // compare.
    QCOMPARE(version.run({QStringLiteral("--version")}), 0);
    QCOMPARE(version.output(), QStringLiteral("tolvane-receiver 1.0.2\n"));

    ReceiverProcess help;
    QCOMPARE(help.run({QStringLiteral("--help")}), 0);
    QVERIFY(help.output().contains(QLatin1String("--listen ADDRESS:PORT")));
    // This path depends on where the test's files lie and can be long, which is why the check of
    // the width below lets that one line be.
    QVERIFY(help.output().contains(help.settingsPath()));
    // A terminal of 80 columns shows it unbroken, the list of keys too.
    for (const QString &line : help.output().split(QLatin1Char('\n')))
        QVERIFY2(line.size() < 80 || line == help.settingsPath(), qPrintable(line));
}

// Each row holds the arguments and a part of the message they must bring; the test itself adds
// --dry-run after them.
void tst_receiverCommandLine::refusesAWrongCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("an unknown option")
        << QStringList{"--bogus"} << QStringLiteral("unknown option \"--bogus\"");
    QTest::newRow("no port") << QStringList{"--listen", "127.0.0.1"} << QStringLiteral("give ADDRESS:PORT");
    // The highest port is 65535, so this is the first number beyond it.
    QTest::newRow("a port too high") << QStringList{"--listen=127.0.0.1:65536"}
                                     << QStringLiteral("the port must be a number");
    QTest::newRow("a host name") << QStringList{"--listen", "localhost:50001"}
                                 << QStringLiteral("\"localhost\" is not an IPv4 or IPv6 address");
    // Colons divide the address and also come before the port, so only brackets show where the
    // address ends.
    QTest::newRow("IPv6 without brackets")
        << QStringList{"--listen", "::1:50001"} << QStringLiteral("[ADDRESS]:PORT");
    // An IPv4 address has 32 bits, so 33 is the first prefix that is too long.
    QTest::newRow("a wrong range") << QStringList{"--allow", "10.0.0.0/33"}
                                   << QStringLiteral("--allow \"10.0.0.0/33\": give an address range");
    // Read as octal, 010 is 8 and not 10, so two programs could take this for two different
    // networks.
    QTest::newRow("a range with a leading zero")
        << QStringList{"--allow", "010.0.0.0/8"}
        << QStringLiteral(
               "--allow \"010.0.0.0/8\": 010 begins with a 0, which some programs read as an octal");
    // Here 000 is zero in either reading and is refused all the same: the rule looks at how a
    // number is written, not at its value.
    QTest::newRow("an address with leading zeros")
        << QStringList{"--listen", "127.000.0.1:0"}
        << QStringLiteral("--listen \"127.000.0.1:0\": 000 begins with a 0");
    QTest::newRow("an escape sequence in an option")
        << QStringList{"--bogus\x1b]0;owned\x07"}
        << QStringLiteral("unknown option \"--bogus\\u001b]0;owned\\u0007\"");
    // Two dashes and 100000 letters make the 100002 characters. The message has to be cut short,
    // because the test accepts fewer than 400 characters in all.
    QTest::newRow("a very long option")
        << QStringList{QStringLiteral("--") + QString(100000, QLatin1Char('x'))}
        << QStringLiteral("... (100002 characters in all)");
    QTest::newRow("a value for a switch")
        << QStringList{"--no-window=yes"} << QStringLiteral("unexpected value after '--no-window'");
    // The last --listen is right, but it does not make up for the first: each one is checked.
    QTest::newRow("a wrong address before a right one")
        << QStringList{"--listen", "127.0.0.1", "--listen", "127.0.0.1:0"}
        << QStringLiteral("give ADDRESS:PORT");
    QTest::newRow("a word that is no option")
        << QStringList{"show.odp"} << QStringLiteral("unknown option \"show.odp\"");
    // The test puts --dry-run straight after this, so the row also shows that a following option
    // is not swallowed as the missing value.
    QTest::newRow("no range") << QStringList{"--allow"} << QStringLiteral("--allow needs a value");
    // Unlike --allow, which takes ranges, --trust names one address at a time.
    QTest::newRow("a range to trust")
        << QStringList{"--trust", "10.0.0.0/8"} << QStringLiteral("--trust 10.0.0.0/8: give one address");
    QTest::newRow("a rate that is no number")
        << QStringList{"--max-rate", "fast"} << QStringLiteral("--max-rate fast: give the words a second");
#if defined(TOLVANE_WEB_REMOTE)
    QTest::newRow("a host name for the browser remote")
        << QStringList{"--web", "localhost:50002"}
        << QStringLiteral("--web \"localhost:50002\": \"localhost\" is not an IPv4 or IPv6 address");
    QTest::newRow("pairing with no browser remote")
        << QStringList{"--pair", "--no-web"}
        << QStringLiteral("--pair pairs a phone with the browser remote");
#endif
}

void tst_receiverCommandLine::refusesAWrongCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    ReceiverProcess receiver;
    // Status 2 stands for a wrong command line, and for a wrong settings file further down. With
    // --dry-run, a line accepted by mistake would still press no keys.
    QCOMPARE(receiver.run(arguments << QStringLiteral("--dry-run")), 2);
    QVERIFY2(receiver.errors().startsWith(QLatin1String("tolvane-receiver: "))
                 && receiver.errors().contains(message),
             qPrintable(receiver.errors()));
    // Holds for every row, though it matters most for the long option and the escape sequence.
    QVERIFY2(receiver.errors().size() < 400 && !receiver.errors().contains(QLatin1Char('\x1b')),
             qPrintable(receiver.errors()));
}

void tst_receiverCommandLine::saysWhenThePortIsTaken()
{
    QTcpServer taken;
    // No port is given, so the system picks a free one; it stays taken until this object goes out
    // of scope.
    QVERIFY(taken.listen(QHostAddress::LocalHost));
    ReceiverProcess receiver;
    // Status 3 tells a script that the port is in use, apart from 2 for wrong input and 4 for an
    // address that is not here.
    QCOMPARE(receiver.run({QStringLiteral("--dry-run"), QStringLiteral("--listen"),
                           QStringLiteral("127.0.0.1:%1").arg(taken.serverPort())}),
             3);
    QVERIFY2(
        receiver.errors().contains(
            QStringLiteral("cannot listen on 127.0.0.1 port %1: the port is taken").arg(taken.serverPort())),
        qPrintable(receiver.errors()));
}

#if defined(TOLVANE_WEB_REMOTE)
void tst_receiverCommandLine::saysWhenTheWebPortIsTaken()
{
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost));
    ReceiverProcess receiver;
    // The main port is 0, which any free port satisfies, so only the port of the browser remote
    // can clash. Having been asked for by name, it ends the program.
    QCOMPARE(
        receiver.run({QStringLiteral("--dry-run"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                      QStringLiteral("--web"), QStringLiteral("127.0.0.1:%1").arg(taken.serverPort())}),
        3);
    QVERIFY2(receiver.errors().contains(
                 QStringLiteral("the browser remote cannot listen on 127.0.0.1 port %1: the port is taken")
                     .arg(taken.serverPort())),
             qPrintable(receiver.errors()));
}

void tst_receiverCommandLine::goesOnWithoutTheWebRemoteWhenItsDefaultPortIsTaken()
{
    // Held by this test, or by something else already: taken either way.
    QTcpServer taken;
    taken.listen(QHostAddress::LocalHost, 50002);
    ReceiverProcess receiver;
    receiver.defaultWebPort = true;
    // No --web is given. A port that nobody asked for is no reason to stop: the receiver must
    // still listen for remotes and only go without its page, where the test above ends with status
    // 3.
    const quint16 port = receiver.start(
        {QStringLiteral("--dry-run"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    QVERIFY2(port != 0, qPrintable(receiver.errors()));
    // The warning comes through another pipe than the port and may arrive after it, so this waits.
    QTRY_VERIFY2(receiver.errors().contains(QLatin1String("port 50002: the port is taken")),
                 qPrintable(receiver.errors()));
    QVERIFY(receiver.errors().contains(QLatin1String("going on without it")));
    QVERIFY(!receiver.output().contains(QLatin1String("Browser remote on port")));
}

void tst_receiverCommandLine::noWebServesNoPage()
{
    ReceiverProcess receiver;
    const quint16 port = receiver.start({QStringLiteral("--dry-run"), QStringLiteral("--listen"),
                                         QStringLiteral("127.0.0.1:0"), QStringLiteral("--no-web")});
    // start() gives the port the receiver listens on, or 0 when it did not come so far; the errors
    // then say why.
    QVERIFY2(port != 0, qPrintable(receiver.errors()));
    QVERIFY(!receiver.output().contains(QLatin1String("Browser remote")));
    QVERIFY(!receiver.output().contains(QLatin1String("To pair a phone")));
}
#endif

void tst_receiverCommandLine::saysWhenTheAddressIsNotThisComputers()
{
    // A documentation address: binding to it fails here and sends nothing.
    ReceiverProcess receiver;
    // Port 0 rules out a clash of ports, so the address alone can be the cause, and it has a
    // status of its own.
    QCOMPARE(receiver.run(
                 {QStringLiteral("--dry-run"), QStringLiteral("--listen"), QStringLiteral("192.0.2.1:0")}),
             4);
    QVERIFY2(receiver.errors().contains(QLatin1String("192.0.2.1 is not an address of this computer")),
             qPrintable(receiver.errors()));
}

void tst_receiverCommandLine::refusesAWrongSettingsFile()
{
    ReceiverProcess receiver;
    QFile file(receiver.settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Buttons]\nForward=Page Dwon\n");
    // Closing writes out what QFile still buffers; the receiver, a process of its own, would
    // otherwise find an empty file.
    file.close();
    QCOMPARE(receiver.run({QStringLiteral("--dry-run")}), 2);
    QVERIFY2(receiver.errors().contains(receiver.settingsPath()
                                        + QLatin1String(" line 2: \"Forward=Page Dwon\" is neither")),
             qPrintable(receiver.errors()));
}

void tst_receiverCommandLine::refusesASettingsFileThatIsAFifo()
{
    // Nobody writes into it: opening it to read would wait for ever.
    ReceiverProcess receiver;
    // The receiver has to look at the type of the file before it opens it. A result other than 0
    // means that the FIFO was not made and the test would prove nothing.
    QCOMPARE(::mkfifo(QFile::encodeName(receiver.settingsPath()).constData(), 0600), 0);
    QCOMPARE(receiver.run(
                 {QStringLiteral("--dry-run"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")}),
             2);
    QVERIFY2(receiver.errors().contains(receiver.settingsPath() + QLatin1String(" is not a regular file")),
             qPrintable(receiver.errors()));
    // The settings are refused before a port is opened, so no remote can connect in the meantime.
    QVERIFY(!receiver.output().contains(QLatin1String("listening")));
}

void tst_receiverCommandLine::announcesThatEveryAddressMayConnect_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("announced");
    QTest::newRow("IPv4") << "0.0.0.0/0"
                          << "Every IPv4 address may connect (--allow 0.0.0.0/0)";
    // The IPv6 range covers IPv4 as well, and the announcement must say so; the IPv4 range above
    // covers only its own kind.
    QTest::newRow("IPv6") << "::/0"
                          << "Every IPv6 and IPv4 address may connect (--allow ::/0)";
}

void tst_receiverCommandLine::announcesThatEveryAddressMayConnect()
{
    QFETCH(QString, range);
    QFETCH(QString, announced);

    ReceiverProcess receiver;
    QVERIFY(receiver.start({QStringLiteral("--dry-run"), QStringLiteral("--listen"),
                            QStringLiteral("127.0.0.1:0"), QStringLiteral("--allow"), range})
            != 0);
    // Only this line is waited for. The announcement is then looked up once, so it has to be
    // printed no later than "Buttons from".
    QTRY_VERIFY2(receiver.output().contains(QLatin1String("Buttons from")), qPrintable(receiver.output()));
    QVERIFY2(receiver.output().contains(announced), qPrintable(receiver.output()));
}

void tst_receiverCommandLine::listensOnBothStacksForIPv6sAnyAddress()
{
    // The probe lives only as long as this if statement, so it holds no port when the receiver
    // starts.
    if (QTcpServer probe; !probe.listen(QHostAddress::AnyIPv6))
        QSKIP("this machine has no IPv6");
    ReceiverProcess receiver;
    const quint16 port =
        receiver.start({QStringLiteral("--dry-run"), QStringLiteral("--listen"), QStringLiteral("[::]:0")});
    QVERIFY2(port != 0, qPrintable(receiver.errors()));
    // Another program cannot take the IPv4 side of the port.
    QTcpServer other;
    // If the receiver held just the IPv6 side, this would succeed and the other program would get
    // the IPv4 remotes.
    QVERIFY(!other.listen(QHostAddress::AnyIPv4, port));
    QTcpSocket remote;
    remote.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(remote.waitForConnected(5000));
    remote.write("command3");
    QTRY_VERIFY2(receiver.output().contains(
                     QStringLiteral("127.0.0.1:%1  command3 Start: F5 (dry run)").arg(remote.localPort())),
                 qPrintable(receiver.output()));
}

void tst_receiverCommandLine::aLogReaderThatGoesAwayEndsNothing()
{
    // The log goes to a reader that takes one line, the one that says the
    // port, and leaves.
    ReceiverProcess receiver;
    QProcess reader;
    // QProcess joins the two only if this is set before the receiver starts. The test then gets
    // none of the receiver's output itself and learns the port from what the reader passes on.
    receiver.process.setStandardOutputProcess(&reader);
    reader.start(QStringLiteral("head"), {QStringLiteral("-n"), QStringLiteral("1")});
    receiver.process.start(QStringLiteral(TOLVANE_RECEIVER_PATH),
                           {QStringLiteral("--dry-run"), QStringLiteral("--no-web"),
                            QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    // Once head has ended, nobody holds the reading end of the pipe. This also needs the receiver
    // to write its first line out at once and not keep it in a buffer.
    QVERIFY(reader.waitForFinished(20000));
    const QString line = QString::fromLocal8Bit(reader.readAllStandardOutput());
    const QRegularExpressionMatch listening =
        QRegularExpression(QStringLiteral("listening on port (\\d+)")).match(line);
    QVERIFY2(listening.hasMatch(), qPrintable(line));
    const quint16 port = listening.captured(1).toUShort();
    // Each word and connection is logged into the closed pipe, and the
    // receiver goes on: a second remote replaces the first.
    QTcpSocket first;
    // Each try connects anew and waits up to a second, and the whole may take 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(
        (first.connectToHost(QHostAddress::LocalHost, port), first.waitForConnected(1000)), 20000);
    // Two words in one write, with nothing between them: each gives the receiver something to log
    // where nobody reads.
    first.write("command3command4");
    QVERIFY(first.waitForBytesWritten(5000));
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(second.waitForConnected(5000));
    // The receiver closes the first connection when the second arrives, which shows that it still
    // handles events after those failed writes.
    QTRY_COMPARE(first.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(receiver.process.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(receiver.process.processId()), SIGTERM);
    QVERIFY(receiver.process.waitForFinished(10000));
    // A process ended by SIGPIPE, or by SIGTERM without a handler, would count as a crash here.
    // The exit code below means something only after a normal exit.
    QCOMPARE(receiver.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(receiver.process.exitCode(), 0);
}

void tst_receiverCommandLine::printsTheTableInForce()
{
    ReceiverProcess receiver;
    QFile file(receiver.settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One button is changed for all programs, and one key for a single program; everything else
    // must come from the built-in table.
    file.write("[Buttons]\nSlower=Ctrl+Shift+Left\n[Program zathura]\nStop=Esc\n");
    file.close();
    QCOMPARE(receiver.run({QStringLiteral("--print-config")}), 0);
    const QString table = receiver.output();
    QVERIFY2(table.contains(QLatin1String("; sends command5\nSlower=Ctrl+Shift+Left\n")), qPrintable(table));
    // Buttons the file does not name keep their built-in keys and are printed too.
    QVERIFY(table.contains(QLatin1String("; sends command1\nForward=PgDown\n")));
    QVERIFY(table.contains(QLatin1String("; sends command7\nMusic Off=Media Pause\n")));
    QVERIFY(table.contains(QLatin1String("Read from ") + receiver.settingsPath() + QLatin1Char('\n')));
    QVERIFY2(
        table.contains(QLatin1String("[Program qpdfview]\n; built in, for: qpdfview\nStart=F12\nStop=Esc\n")),
        qPrintable(table));
    // The file gives zathura only Stop, yet Start=F5 is still there: a section is merged key by
    // key with the built-in one and does not replace it.
    QVERIFY(table.contains(QLatin1String("[Program zathura]\n; built in, for: zathura, org.pwmt.zathura\n"
                                         "Start=F5\nStop=Esc\n")));
    QVERIFY(table.contains(QLatin1String("[Program mupdf]\n; built in, for: mupdf, mupdf-gl, mupdf-x11\n"
                                         "Start=F\nStop=F\n")));
}

// Each row sets a single variable: the display's name or the session's type is enough to recognise
// Wayland, and any other type gets the general message.
void tst_receiverCommandLine::namesAWaylandSessionWithoutX11_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    QTest::newRow("Wayland") << QStringLiteral("WAYLAND_DISPLAY") << QStringLiteral("wayland-9")
                             << QStringLiteral("this is a Wayland session without X11");
    QTest::newRow("a Wayland session type") << QStringLiteral("XDG_SESSION_TYPE") << QStringLiteral("wayland")
                                            << QStringLiteral("this is a Wayland session without X11");
    QTest::newRow("no display at all") << QStringLiteral("XDG_SESSION_TYPE") << QStringLiteral("tty")
                                       << QStringLiteral("there is no X display");
}

void tst_receiverCommandLine::namesAWaylandSessionWithoutX11()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(QString, message);

    ReceiverProcess receiver;
    receiver.setEnvironment(variable, value);
    // Without --dry-run real keys are needed, and without a window there is nowhere to show the
    // trouble, so the program ends, with status 5.
    QCOMPARE(receiver.run(
                 {QStringLiteral("--no-window"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")}),
             5);
    QVERIFY2(receiver.errors().contains(message), qPrintable(receiver.errors()));
    // The display is checked before the port is opened.
    QVERIFY(!receiver.output().contains(QLatin1String("listening")));
}

void tst_receiverCommandLine::theWindowOnWaylandSaysWhyNoKeysAreMade()
{
    ReceiverProcess receiver;
    receiver.setEnvironment(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-9"));
    // A window on no screen at all: what it says is logged as well.
    receiver.setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The same lack of X11 as in the test above, but with a window: the receiver opens its port
    // and goes on, and tells the user instead of ending.
    QVERIFY2(receiver.start({QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")}) != 0,
             qPrintable(receiver.errors()));
    QVERIFY2(receiver.output().contains(
                 QLatin1String("No keys can be made here: this is a Wayland session without X11")),
             qPrintable(receiver.output()));
    QCOMPARE(receiver.process.state(), QProcess::Running);
}

void tst_receiverCommandLine::theWindowStaysWhenThePortIsTaken()
{
    // A second start from the menu, with the first one still running.
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost));
    ReceiverProcess receiver;
    receiver.setEnvironment(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-9"));
    receiver.setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Started directly, since no port will ever be announced for start() to return.
    receiver.process.start(QStringLiteral(TOLVANE_RECEIVER_PATH),
                           {QStringLiteral("--listen"),
                            QStringLiteral("127.0.0.1:%1").arg(taken.serverPort()),
                            QStringLiteral("--no-web")});
    // The port is taken as in saysWhenThePortIsTaken, but there the program ends with status 3.
    // Here the window stays to explain it.
    QTRY_VERIFY2(
        receiver.output().contains(QStringLiteral("Nothing can connect: cannot listen on 127.0.0.1 port %1: "
                                                  "the port is taken")
                                       .arg(taken.serverPort())),
        qPrintable(receiver.output() + receiver.errors()));
    QCOMPARE(receiver.process.state(), QProcess::Running);
}

void tst_receiverCommandLine::saysPlainlyWhoMaySteer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("line");
    QTest::newRow("nobody trusted") << QStringList()
                                    << QStringLiteral(
                                           "Trusted remotes: none given, so any allowed peer may steer");
    QTest::newRow("two trusted") << QStringList{"--trust", "127.0.0.2", "--trust=::ffff:127.0.0.3"}
                                 << QStringLiteral(
                                        "Trusted remotes: 127.0.0.2, 127.0.0.3; any other is turned away");
}

void tst_receiverCommandLine::saysPlainlyWhoMaySteer()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, line);
    ReceiverProcess receiver;
    QVERIFY(receiver.start(arguments << QStringLiteral("--dry-run") << QStringLiteral("--listen")
                                     << QStringLiteral("127.0.0.1:0"))
            != 0);
    QTRY_VERIFY2(receiver.output().contains(line), qPrintable(receiver.output()));
}

void tst_receiverCommandLine::listensOnEveryAddressLogsAndStopsCleanly_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("signalName");
    QTest::newRow("SIGTERM") << int(SIGTERM) << QStringLiteral("SIGTERM");
    QTest::newRow("Ctrl+C") << int(SIGINT) << QStringLiteral("SIGINT");
    // Left alone, each of these three signals ends a process at once, so a normal exit shows that
    // the receiver handles it.
    QTest::newRow("SIGHUP, the terminal closed") << int(SIGHUP) << QStringLiteral("SIGHUP");
}

void tst_receiverCommandLine::listensOnEveryAddressLogsAndStopsCleanly()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, signalName);

    ReceiverProcess receiver;
    // The star stands for every address, so one port must answer on both loopback addresses below.
    const quint16 port =
        receiver.start({QStringLiteral("--dry-run"), QStringLiteral("--listen"), QStringLiteral("*:0")});
    QVERIFY2(port != 0, qPrintable(receiver.errors()));
    // IPv4 must work everywhere; IPv6 joins the list only if this machine can listen on it.
    QList<QHostAddress> addresses{QHostAddress(QHostAddress::LocalHost)};
    // Some containers have no IPv6 at all, not even ::1.
    if (QTcpServer probe; probe.listen(QHostAddress::LocalHostIPv6))
        addresses << QHostAddress(QHostAddress::LocalHostIPv6);
    else
        qInfo("this machine has no IPv6 loopback: IPv4 only");
    for (const QHostAddress &address : addresses) {
        // A new socket for each address, closed at the end of its round, so one remote is gone
        // before the next connects.
        QTcpSocket remote;
        remote.connectToHost(address, port);
        QVERIFY(remote.waitForConnected(5000));
        remote.write("command3");
        QVERIFY(remote.waitForBytesWritten(5000));
        // The log writes IPv6 peers in brackets, since the port follows after one more colon.
        const QString peer = address.protocol() == QAbstractSocket::IPv6Protocol
                                 ? QStringLiteral("[::1]:%1").arg(remote.localPort())
                                 : QStringLiteral("127.0.0.1:%1").arg(remote.localPort());
        QTRY_VERIFY2(receiver.output().contains(peer + QLatin1String("  command3 Start: F5 (dry run)")),
                     qPrintable(receiver.output()));
        // No waiting here: the connection is logged before the word that came through it.
        QVERIFY(receiver.output().contains(peer + QLatin1String("  connected")));
        // The receiver answers nothing: no byte may come back within 20 milliseconds.
        QVERIFY(!remote.waitForReadyRead(20));
    }
    ::kill(static_cast<pid_t>(receiver.process.processId()), signalNumber);
    QVERIFY(receiver.process.waitForFinished(10000));
    QCOMPARE(receiver.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(receiver.process.exitCode(), 0);
    // Looked up after the process has ended, so its last line is in. The name must be that of the
    // signal sent, not of just any.
    QVERIFY(receiver.output().contains(QLatin1String("stopping on ") + signalName));
}

// No window is made in this process, so it runs without a display; the receivers it starts are
// processes of their own.
QTEST_GUILESS_MAIN(tst_receiverCommandLine)
#include "tst_receiverCommandLine.moc"
