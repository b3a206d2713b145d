// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/Receiver.h"
#include "support/core/ReceiverRig.h"
#include "support/core/runUntilIdle.h"
#include "support/core/wordOf.h"

#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <memory>

// A receiver in this process, a fake key maker behind it, and real sockets
// in front of it on loopback.
class tst_receiverOverLoopback : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void eachWordMakesItsButtonsDefault();
    void aHeldCommand1IsMadeWhenNothingFollows();
    void aHeldCommand1IsMadeWhenTheRemoteCloses();
    void keepsOrderUnderABurst();
    void theWordsOfOneReadLeaveTogether();
    void aWordCutAcrossReadsIsMadeOnce_data();
    void aWordCutAcrossReadsIsMadeOnce();
    void aFloodIsCutToTheLimitAndSaidOnceASecond();
    void comingAgainBuysNoNewBurst();
    void refusesPeersOutsideTheAllowList_data();
    void refusesPeersOutsideTheAllowList();
    void anIPv4PeerOnEveryAddressIsMatchedAsIPv4_data();
    void anIPv4PeerOnEveryAddressIsMatchedAsIPv4();
    void peersOfOwnNetworks();
    void aNewRemoteReplacesTheCurrentOne();
    void garbageIsLoggedOnceForEachConnection();
    void aKibibyteWithoutAWordCloses();
    void aKeyThatCannotBeMadeIsLoggedAndTheNextIsMade();
    void unboundButtonsAreLoggedAndDoNothing();

  private:
    // On 127.0.0.1, the local networks allowed, the default word limit.
    std::unique_ptr<ReceiverRig> rig;
};

namespace {

// Some containers have no IPv6 at all, not even ::1.
bool hasIPv6Loopback()
{
    // No port is named, so the system picks a free one; the probe's destructor gives it back on
    // return.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHostIPv6);
}

// What the system listed, for a failure's report: no interface at all, none
// up, or none with an address and prefix tell different stories.
QString interfacesSeen()
{
    QStringList seen;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        QStringList entries;
        for (const QNetworkAddressEntry &entry : interface.addressEntries())
            entries << entry.ip().toString() + QLatin1Char('/') + QString::number(entry.prefixLength());
        seen << QStringLiteral("%1 (%2%3)")
                    .arg(interface.humanReadableName(),
                         interface.flags() & QNetworkInterface::IsUp ? QStringLiteral("up")
                                                                     : QStringLiteral("down"),
                         entries.isEmpty() ? QString()
                                           : QLatin1String(": ") + entries.join(QLatin1String(", ")));
    }
    return seen.isEmpty() ? QStringLiteral("no interface listed") : seen.join(QLatin1String("; "));
}

// The wait's own result is ignored, since running out of time is the good case; what lies in the
// buffer decides. Bytes that came before the call count too, but silence is shown for these 50 ms
// and no longer.
bool sendsNothingBack(QTcpSocket &socket)
{
    socket.waitForReadyRead(50);
    return socket.bytesAvailable() == 0;
}

} // namespace

// QTest calls this before each test function and each row of its data, so options, log and made
// keys start afresh. The rig is not started here: a test sets rig->options first and then calls
// start().
void tst_receiverOverLoopback::init()
{
    rig = std::make_unique<ReceiverRig>();
}

// Takes the receiver down between tests, also after a failed check, as QTest still calls cleanup()
// then.
void tst_receiverOverLoopback::cleanup()
{
    rig.reset();
}

// The words go out back to back with no separator, so the reader has to find where each ends.
// Normal comes last, which is why the last log line must be that of command11.
void tst_receiverOverLoopback::eachWordMakesItsButtonsDefault()
{
    rig->start();
    auto remote = rig->connectFrom(QHostAddress::LocalHost);
    // Music On is command8 on the wire and still makes the play key.
    for (const char *button :
         {"Forward", "Back", "Start", "Stop", "Music On", "Music Off", "Minimize", "Maximize", "Normal"})
        remote->write(wordOf(button));
    // QTRY_COMPARE keeps the event loop running while it waits, which lets the sockets on both
    // ends be served; a plain QCOMPARE here would look before anything was read.
    QTRY_COMPARE(rig->madeTexts(), (QStringList{"PgDown", "PgUp", "F5", "Esc", "Media Play", "Media Pause",
                                                "window 0", "window 1", "window 2"}));
    QVERIFY(rig->logLines.last().contains(QLatin1String("command11 Normal: Normal window")));
    // The remote's local port is the peer port that the receiver sees.
    QVERIFY(rig->logLines.last().startsWith(QStringLiteral("127.0.0.1:%1").arg(remote->localPort())));
    QVERIFY(sendsNothingBack(*remote));
}

// command1 is also the beginning of command10, command11 and command12, so on its last byte the
// reader cannot tell yet which word it has. It holds the word, and silence has to settle it as
// Forward.
void tst_receiverOverLoopback::aHeldCommand1IsMadeWhenNothingFollows()
{
    rig->start();
    auto remote = rig->connectFrom(QHostAddress::LocalHost);
    remote->write("command1");
    QTRY_COMPARE(rig->madeTexts(), QStringList{"PgDown"});
    // The same beginning decided both ways: the 0 makes the first word command10, "window 1", and
    // the bare command1 at the end is held until nothing follows.
    remote->write("command10command1");
    QTRY_COMPARE(rig->madeTexts(), (QStringList{"PgDown", "window 1", "PgDown"}));
}

// Here the end of the connection follows the held word. disconnectFromHost() still sends what was
// written before it closes, so both words arrive, and the held Forward must be made after Back and
// not be lost with the socket.
void tst_receiverOverLoopback::aHeldCommand1IsMadeWhenTheRemoteCloses()
{
    rig->start();
    auto remote = rig->connectFrom(QHostAddress::LocalHost);
    remote->write("command2command1");
    remote->disconnectFromHost();
    QTRY_COMPARE(rig->madeTexts(), (QStringList{"PgUp", "PgDown"}));
    QTRY_COMPARE(rig->logCount(QStringLiteral("closed by the remote")), 1);
    QVERIFY(!rig->receiver->hasRemote());
}

// Sends ten thousand random words in one burst and compares the whole list of keys, so a word
// lost, doubled, misread or out of place shows.
void tst_receiverOverLoopback::keepsOrderUnderABurst()
{
    // The order is the word reader's; the limit would drop most of them.
    rig->options.wordsPerSecond = 0;
    rig->start();
    auto remote = rig->connectFrom(QHostAddress::LocalHost);
    // Forward, Back, Start and Stop only: they are keys, and command1 meets
    // every kind of neighbour.
    QStringList expected;
    QByteArray burst;
    // A fixed seed: a failure comes again with the same words on the next run.
    QRandomGenerator random(11);
    const QStringList names{"PgDown", "PgUp", "F5", "Esc"};
    for (int i = 0; i < 10000; ++i) {
        // The row indexes both commandTable and names, so names must stay in the order of the
        // table's first four entries: row 0 is command1 and PgDown, row 3 is command4 and Esc.
        const int row = static_cast<int>(random.bounded(4));
        burst += commandTable.at(static_cast<std::size_t>(row)).word;
        expected << names.at(row);
    }
    remote->write(burst);
    // Twenty seconds instead of QTRY_COMPARE's usual five, for the size of the burst.
    QTRY_COMPARE_WITH_TIMEOUT(rig->keys.made.size(), 10000, 20000);
    QCOMPARE(rig->madeTexts(), expected);
    QCOMPARE(rig->logCount(QStringLiteral("skipping")), 0);
}

// Words that arrive together are to be handed to the key maker in one go, not one by one. The
// limit is off, since it would drop part of the hundred.
void tst_receiverOverLoopback::theWordsOfOneReadLeaveTogether()
{
    rig->options.wordsPerSecond = 0;
    rig->start();
    auto remote = rig->connectFrom(QHostAddress::LocalHost);
    // One write of a hundred words, which loopback brings in one read;
    // Forward never last, where it would wait for a digit.
    QStringList expected;
    QByteArray words;
    QRandomGenerator random(7);
    const QStringList names{"PgDown", "PgUp", "F5", "Esc"};
    for (int i = 0; i < 100; ++i) {
        // Row 1 is Back, command2, whose digit ends it at once. A Forward in last place would be
        // held and leave later, in a send of its own.
        const int row = i == 99 ? 1 : static_cast<int>(random.bounded(4));
        words += commandTable.at(static_cast<std::size_t>(row)).word;
        expected << names.at(row);
    }
    remote->write(words);
    QTRY_COMPARE(rig->keys.made.size(), 100);
    QCOMPARE(rig->madeTexts(), expected);
    // keys.sends has one entry for each hand-over, with the number of keys in it: {100} is a
    // single batch, where {60, 40} would be two.
    QCOMPARE(rig->keys.sends, QList<int>{100});
    // Each word still has its line.
    QCOMPARE(rig->logCount(QStringLiteral(": PgUp")),
             static_cast<int>(expected.count(QStringLiteral("PgUp"))));
}

void tst_receiverOverLoopback::aWordCutAcrossReadsIsMadeOnce_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    // What is made once each piece is read; each piece ends where a key
    // shows that it was read on its own.
    QTest::addColumn<QList<QStringList>>("madeAfter");
    // The number of keys in each hand-over, in order; the numbers add up to the length of the last
    // list in madeAfter.
    QTest::addColumn<QList<int>>("sends");

    // The first piece makes PgUp and leaves "comm" waiting; "and3" completes it to command3, and
    // command4 comes in the same read, hence one key and then two.
    QTest::newRow("cut inside the letters that all words share")
        << QByteArrayList{"command2comm", "and3command4"}
        << QList<QStringList>{{"PgUp"}, {"PgUp", "F5", "Esc"}} << QList<int>{1, 2};
    QTest::newRow("cut before the digit") << QByteArrayList{"command3command", "4"}
                                          << QList<QStringList>{{"F5"}, {"F5", "Esc"}} << QList<int>{1, 1};
    // The "c" cannot carry command1 on to command10, 11 or 12, so Forward is settled within the
    // first read and leaves together with PgUp. That same "c" must be kept as the start of the
    // next word.
    QTest::newRow("Forward decided by the next word's first letter, cut after it")
        << QByteArrayList{"command2command1c", "ommand2"}
        << QList<QStringList>{{"PgUp", "PgDown"}, {"PgUp", "PgDown", "PgUp"}} << QList<int>{2, 1};
    // Skipping the three bytes "xy " must not upset what is kept: "co" still joins "mmand3" to
    // give F5.
    QTest::newRow("cut after bytes that form no word")
        << QByteArrayList{"xy command4co", "mmand3"} << QList<QStringList>{{"Esc"}, {"Esc", "F5"}}
        << QList<int>{1, 1};
}

// Feeds the pieces one at a time to a single connection, so whatever the reader keeps of a cut
// word has to last from one read to the next.
void tst_receiverOverLoopback::aWordCutAcrossReadsIsMadeOnce()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QList<QStringList>, madeAfter);
    QFETCH(QList<int>, sends);

    rig->options.wordsPerSecond = 0;
    rig->start();
    auto remote = rig->connectFrom(QHostAddress::LocalHost);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        remote->write(pieces.at(i));
        // Waiting for the keys of this piece before writing the next keeps the two apart; written
        // straight after one another, they could arrive in one read and the cut would be gone.
        QTRY_COMPARE(rig->madeTexts(), madeAfter.at(i));
    }
    QCOMPARE(rig->keys.sends, sends);
}

// Uses the default limit of 20 words a second. Too many words cost the remote the surplus, not its
// connection, and the log gets one line for the lot instead of one for each dropped word.
void tst_receiverOverLoopback::aFloodIsCutToTheLimitAndSaidOnceASecond()
{
    rig->start();
    auto remote = rig->connectFrom(QHostAddress::LocalHost);
    QByteArray flood;
    for (int i = 0; i < 2000; ++i)
        flood += "command9";
    remote->write(flood);
    QTRY_VERIFY_WITH_TIMEOUT(rig->logCount(QStringLiteral("words: more than 20 a second")) == 1, 5000);
    // The burst, and what came back in the few milliseconds of reading.
    QVERIFY2(rig->keys.made.size() >= WordRateLimit::defaultBurst
                 && rig->keys.made.size() < 2 * WordRateLimit::defaultBurst,
             qPrintable(QString::number(rig->keys.made.size())));
    // Made and dropped must add up to the 2000 sent: if 50 keys were made, the log has to say
    // "dropped 1950 words".
    const int made = static_cast<int>(rig->keys.made.size());
    QVERIFY(rig->logCount(QStringLiteral("dropped %1 words").arg(2000 - made)) == 1);
    // Afterwards a person's press is made again.
    remote->write("command2");
    QTRY_COMPARE(rig->madeTexts().last(), QStringLiteral("PgUp"));
    QCOMPARE(remote->state(), QAbstractSocket::ConnectedState);
}

// The allowance must outlast a connection, or a remote could refill it by connecting again. Three
// rounds send 150 words, yet fewer than one burst and five more may be made; the five leave room
// for what one word a second gives back meanwhile.
void tst_receiverOverLoopback::comingAgainBuysNoNewBurst()
{
    // One word a second after the burst: the time between the floods
    // gives back next to nothing.
    rig->options.wordsPerSecond = 1;
    rig->start();
    QByteArray flood;
    for (int i = 0; i < 50; ++i)
        flood += "command4";
    for (int round = 0; round < 3; ++round) {
        auto remote = rig->connectFrom(QHostAddress::LocalHost);
        remote->write(flood);
        // Each round must add its own line about the limit: at least one in round 0, two by round
        // 1, three by round 2.
        QTRY_VERIFY(rig->logCount(QStringLiteral("words: more than 1 a second")) > round);
        remote->disconnectFromHost();
        // Waits for the close to be logged, so that the next remote comes after this one and does
        // not replace it.
        QTRY_COMPARE(rig->logCount(QStringLiteral("closed by the remote")), round + 1);
    }
    QVERIFY2(rig->keys.made.size() < WordRateLimit::defaultBurst + 5,
             qPrintable(QString::number(rig->keys.made.size())));
}

// An empty "allow" keeps the local networks; anything else is the one range allowed, and has to be
// a form that parseRange() accepts.
void tst_receiverOverLoopback::refusesPeersOutsideTheAllowList_data()
{
    QTest::addColumn<QHostAddress>("address");
    QTest::addColumn<QString>("allow");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("IPv4 loopback by default") << QHostAddress(QHostAddress::LocalHost) << QString() << true;
    QTest::newRow("IPv6 loopback by default")
        << QHostAddress(QHostAddress::LocalHostIPv6) << QString() << true;
    QTest::newRow("IPv4 loopback outside 10/8")
        << QHostAddress(QHostAddress::LocalHost) << QStringLiteral("10.0.0.0/8") << false;
    QTest::newRow("IPv6 loopback outside fe80::/10")
        << QHostAddress(QHostAddress::LocalHostIPv6) << QStringLiteral("fe80::/10") << false;
    QTest::newRow("IPv4 loopback by its own address")
        << QHostAddress(QHostAddress::LocalHost) << QStringLiteral("127.0.0.1") << true;
}

// The receiver listens on the address under test and the remote connects from the same one, so
// that address is what the list is asked about.
void tst_receiverOverLoopback::refusesPeersOutsideTheAllowList()
{
    QFETCH(QHostAddress, address);
    QFETCH(QString, allow);
    QFETCH(bool, allowed);
    if (address.protocol() == QAbstractSocket::IPv6Protocol && !hasIPv6Loopback())
        QSKIP("this machine has no IPv6 loopback");

    AllowList list = AllowList::localNetworks();
    if (!allow.isEmpty()) {
        list = AllowList();
        list.add(*AllowList::parseRange(allow));
    }
    rig->options.address = address;
    rig->options.allowed = list;
    rig->start();
    auto remote = rig->connectFrom(address);
    // Holds for a refused peer too: the system completes the TCP connection before the receiver
    // can look at the address, so a refusal shows as a close afterwards.
    QVERIFY(remote->state() == QAbstractSocket::ConnectedState);
    remote->write("command2");
    if (allowed) {
        QTRY_COMPARE(rig->madeTexts(), QStringList{"PgUp"});
        QCOMPARE(remote->state(), QAbstractSocket::ConnectedState);
    } else {
        // Closed at once, without a word read.
        QTRY_COMPARE(remote->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(rig->logCount(QStringLiteral("refused: not in the allowed addresses")), 1);
        // Lets pending events run out first, as a key made late would otherwise slip past the two
        // checks for nothing.
        QVERIFY(runUntilIdle());
        QVERIFY(rig->keys.made.isEmpty());
        QVERIFY(!rig->receiver->hasRemote());
    }
    QCOMPARE(remote->bytesAvailable(), 0);
}

void tst_receiverOverLoopback::anIPv4PeerOnEveryAddressIsMatchedAsIPv4_data()
{
    QTest::addColumn<QString>("range"); // "own": the networks this computer is on
    QTest::addColumn<QString>("peer");

    QTest::newRow("by an IPv4 range") << "127.0.0.0/8"
                                      << "127.0.0.1";
    // The loopback interface's own subnet stands for a LAN numbered from
    // public space: no range names it, the interface does.
    QTest::newRow("a peer on this computer's own network is allowed") << "own"
                                                                      << "127.0.0.2";
}

// A socket on QHostAddress::Any takes IPv4 and IPv6, and may report an IPv4 peer in mapped form,
// such as ::ffff:127.0.0.1. Both the match against IPv4 ranges and the log must treat it as plain
// 127.0.0.1.
void tst_receiverOverLoopback::anIPv4PeerOnEveryAddressIsMatchedAsIPv4()
{
    QFETCH(QString, range);
    QFETCH(QString, peer);

    AllowList list;
    if (range == QLatin1String("own")) {
        list.addOwnNetworks();
        // Checks the ground of the row first: if the system did not list the loopback network, the
        // peer would be refused for that reason, and the message shows what was listed.
        QVERIFY2(list.text().contains(QLatin1String("127.0.0.0/8")),
                 qPrintable(list.text() + QLatin1String("; listed: ") + interfacesSeen()));
    } else {
        list.add(*AllowList::parseRange(range));
    }
    rig->options.address = QHostAddress::Any;
    rig->options.allowed = list;
    rig->start();
    auto remote = rig->connectFrom(QHostAddress(peer));
    QCOMPARE(remote->localAddress(), QHostAddress(peer));
    QCOMPARE(remote->state(), QAbstractSocket::ConnectedState);
    remote->write("command3");
    QTRY_COMPARE(rig->madeTexts(), QStringList{"F5"});
    QVERIFY2(rig->logLines.first().startsWith(peer + QLatin1Char(':')),
             qPrintable(rig->logLines.first() + QLatin1String("; listed: ") + interfacesSeen()));
}

// Both peers connect to one receiver with its allow list left as the rig sets it. The second
// replaces the first, while the made keys add up over both.
void tst_receiverOverLoopback::peersOfOwnNetworks()
{
    // Run by inOwnNetwork.sh, in a namespace of its own.
    if (qEnvironmentVariableIsEmpty("TOLVANE_TEST_OWN_NETWORK"))
        QSKIP("needs the namespace that tests/support/inOwnNetwork.sh makes");
    rig->options.address = QHostAddress::Any;
    rig->start();

    // A network numbered from public space, that this computer is on.
    const QHostAddress neighbourAddress(QStringLiteral("198.51.100.2"));
    auto neighbour = rig->connectFrom(neighbourAddress, QHostAddress(QStringLiteral("198.51.100.1")));
    QCOMPARE(neighbour->localAddress(), neighbourAddress);
    QCOMPARE(neighbour->state(), QAbstractSocket::ConnectedState);
    neighbour->write("command3");
    QTRY_COMPARE(rig->madeTexts(), QStringList{"F5"});
    // The two spaces after the port end the peer's part, so port 5000 cannot pass for 50001.
    QVERIFY2(rig->logLines.last().startsWith(QStringLiteral("198.51.100.2:%1  ").arg(neighbour->localPort())),
             qPrintable(rig->logText()));

    // A link-local peer, logged with the interface it came by.
    const QHostAddress linkLocalAddress(QStringLiteral("fe80::2%lo"));
    // A link-local address is good on one link alone, so both ends name their interface with
    // "%lo".
    auto linkLocal = rig->connectFrom(linkLocalAddress, QHostAddress(QStringLiteral("fe80::1%lo")));
    QCOMPARE(linkLocal->localAddress(), linkLocalAddress);
    QVERIFY2(linkLocal->state() == QAbstractSocket::ConnectedState, qPrintable(linkLocal->errorString()));
    linkLocal->write("command4");
    QTRY_COMPARE(rig->madeTexts(), (QStringList{"F5", "Esc"}));
    // arg() fills in %1 and leaves "%lo" as it stands, since no digit follows that percent sign.
    QVERIFY2(rig->logLines.last().startsWith(QStringLiteral("[fe80::2%lo]:%1  ").arg(linkLocal->localPort())),
             qPrintable(rig->logText()));
}

// Only one remote is current at a time. The word held for the old one is made before the new one's
// words: PgDown has to stand between PgUp and Esc, neither lost nor late.
void tst_receiverOverLoopback::aNewRemoteReplacesTheCurrentOne()
{
    rig->start();
    auto first = rig->connectFrom(QHostAddress::LocalHost);
    // Read now, because a socket forgets its local port once it is disconnected, and the log line
    // is looked up by it below.
    const quint16 firstPort = first->localPort();
    first->write("command2");
    QTRY_COMPARE(rig->madeTexts(), QStringList{"PgUp"});
    // The first remote's Forward is still held when the second one comes.
    first->write("command1");
    // Passes the word to the system before the second remote connects; left in the socket's
    // buffer, it might not be sent in time.
    first->flush();
    auto second = rig->connectFrom(QHostAddress::LocalHost);
    QTRY_COMPARE(first->state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(rig->logCount(QStringLiteral("connected, replacing 127.0.0.1:%1").arg(firstPort)), 1);
    second->write("command4");
    QTRY_COMPARE(rig->madeTexts(), (QStringList{"PgUp", "PgDown", "Esc"}));
    QVERIFY(rig->receiver->hasRemote());
    QVERIFY(sendsNothingBack(*second));
}

// Line ends between words count as garbage too, yet the words around them are made. Three
// stretches come over the first connection and give one line; the "?" on the next connection gives
// the second.
void tst_receiverOverLoopback::garbageIsLoggedOnceForEachConnection()
{
    rig->start();
    auto remote = rig->connectFrom(QHostAddress::LocalHost);
    remote->write("hello\r\ncommand2");
    QTRY_COMPARE(rig->keys.made.size(), 1);
    remote->write("\r\ncommand2\r\n");
    QTRY_COMPARE(rig->keys.made.size(), 2);
    QCOMPARE(rig->logCount(QStringLiteral("skipping bytes that form no word")), 1);
    auto next = rig->connectFrom(QHostAddress::LocalHost);
    next->write("?command2");
    QTRY_COMPARE(rig->keys.made.size(), 3);
    QCOMPARE(rig->logCount(QStringLiteral("skipping bytes that form no word")), 2);
}

// The run of 1024 bytes reaches the limit exactly. The word before it is made, the one behind it
// is not, though it may have come in the same read: one PgUp, not two.
void tst_receiverOverLoopback::aKibibyteWithoutAWordCloses()
{
    rig->start();
    auto remote = rig->connectFrom(QHostAddress::LocalHost);
    remote->write("command2" + QByteArray(1024, 'x') + "command2");
    QTRY_COMPARE(remote->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(rig->madeTexts(), QStringList{"PgUp"});
    QCOMPARE(rig->logCount(QStringLiteral("closed: 1024 bytes in a row formed no word")), 1);
    QVERIFY(!rig->receiver->hasRemote());
}

// A failed key is logged with its reason and is not tried again: once keys can be made, Esc is the
// only one in the list, with no F5 before it.
void tst_receiverOverLoopback::aKeyThatCannotBeMadeIsLoggedAndTheNextIsMade()
{
    rig->start();
    auto remote = rig->connectFrom(QHostAddress::LocalHost);
    rig->keys.refuse = true;
    remote->write("command3");
    QTRY_COMPARE(rig->logCount(QStringLiteral("command3 Start: F5 failed: the keyboard map has no key")), 1);
    rig->keys.refuse = false;
    remote->write("command4");
    QTRY_COMPARE(rig->madeTexts(), QStringList{"Esc"});
}

// Back goes last as a marker. Words are taken in order, so once its PgUp is made the three before
// it have been dealt with, and their log lines can be checked without waiting.
void tst_receiverOverLoopback::unboundButtonsAreLoggedAndDoNothing()
{
    rig->start();
    auto remote = rig->connectFrom(QHostAddress::LocalHost);
    remote->write(wordOf("Slower") + wordOf("Faster") + wordOf("Quit Slideshow") + wordOf("Back"));
    QTRY_COMPARE(rig->madeTexts(), QStringList{"PgUp"});
    QCOMPARE(rig->logCount(QStringLiteral("command5 Slower: does nothing")), 1);
    QCOMPARE(rig->logCount(QStringLiteral("command6 Faster: does nothing")), 1);
    QCOMPARE(rig->logCount(QStringLiteral("command12 Quit Slideshow: does nothing")), 1);
}

// Runs with a QCoreApplication, which gives the sockets their event loop without needing a
// display.
QTEST_GUILESS_MAIN(tst_receiverOverLoopback)
#include "tst_receiverOverLoopback.moc"
