// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/keyNames.h"
#include "receiver/core/Receiver.h"
#include "support/core/FakeKeyMaker.h"
#include "support/core/runUntilIdle.h"
#include "support/core/wordOf.h"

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
    void aFloodIsCutToTheLimitAndSaidOnceASecond();
    void comingAgainBuysNoNewBurst();
    void refusesPeersOutsideTheAllowList_data();
    void refusesPeersOutsideTheAllowList();
    void anIPv4PeerOnEveryAddressIsMatchedAsIPv4();
    void aPeerOnThisComputersOwnNetworkIsAllowed();
    void peersOfOwnNetworks();
    void aNewRemoteReplacesTheCurrentOne();
    void garbageIsLoggedOnceForEachConnection();
    void aKibibyteWithoutAWordCloses();
    void aKeyThatCannotBeMadeIsLoggedAndTheNextIsMade();
    void unboundButtonsAreLoggedAndDoNothing();

  private:
    void start(const QHostAddress &address, const AllowList &allowed);
    std::unique_ptr<QTcpSocket> connectFrom(const QHostAddress &address);
    QStringList madeTexts() const;
    int logCount(const QString &part) const;

    FakeKeyMaker keys;
    QStringList logLines;
    int wordsPerSecond = WordRateLimit::defaultPerSecond;
    std::unique_ptr<Receiver> receiver;
};

namespace {

// Some containers have no IPv6 at all, not even ::1.
bool hasIPv6Loopback()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHostIPv6);
}

bool sendsNothingBack(QTcpSocket &socket)
{
    socket.waitForReadyRead(50);
    return socket.bytesAvailable() == 0;
}

} // namespace

void tst_receiverOverLoopback::init()
{
    keys = FakeKeyMaker();
    logLines.clear();
    wordsPerSecond = WordRateLimit::defaultPerSecond;
}

void tst_receiverOverLoopback::cleanup()
{
    receiver.reset();
}

void tst_receiverOverLoopback::start(const QHostAddress &address, const AllowList &allowed)
{
    ReceiverOptions options;
    options.address = address;
    options.port = 0;
    options.allowed = allowed;
    options.wordsPerSecond = wordsPerSecond;
    receiver = std::make_unique<Receiver>(
        options, defaultButtonActions(), keys,
        [this](const QString &peer, const QString &text) { logLines << peer + QLatin1String("  ") + text; });
    receiver->listen();
}

std::unique_ptr<QTcpSocket> tst_receiverOverLoopback::connectFrom(const QHostAddress &address)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(address, receiver->port());
    if (!socket->waitForConnected(5000))
        qWarning("not connected: %s", qPrintable(socket->errorString()));
    return socket;
}

QStringList tst_receiverOverLoopback::madeTexts() const
{
    QStringList texts;
    for (const FakeKeyMaker::Made &made : keys.made)
        texts << (made.isKey ? keyStrokeText(made.stroke)
                             : QStringLiteral("window %1").arg(static_cast<int>(made.window)));
    return texts;
}

int tst_receiverOverLoopback::logCount(const QString &part) const
{
    return static_cast<int>(std::count_if(logLines.begin(), logLines.end(),
                                          [&](const QString &line) { return line.contains(part); }));
}

void tst_receiverOverLoopback::eachWordMakesItsButtonsDefault()
{
    start(QHostAddress::LocalHost, AllowList::localNetworks());
    auto remote = connectFrom(QHostAddress::LocalHost);
    // Music On is command8 on the wire and still makes the play key.
    for (const char *button :
         {"Forward", "Back", "Start", "Stop", "Music On", "Music Off", "Minimize", "Maximize", "Normal"})
        remote->write(wordOf(button));
    QTRY_COMPARE(madeTexts(), (QStringList{"PgDown", "PgUp", "F5", "Esc", "Media Play", "Media Pause",
                                           "window 0", "window 1", "window 2"}));
    QVERIFY(logLines.last().contains(QLatin1String("command11 Normal: Normal window")));
    QVERIFY(logLines.last().startsWith(QStringLiteral("127.0.0.1:%1").arg(remote->localPort())));
    QVERIFY(sendsNothingBack(*remote));
}

void tst_receiverOverLoopback::aHeldCommand1IsMadeWhenNothingFollows()
{
    start(QHostAddress::LocalHost, AllowList::localNetworks());
    auto remote = connectFrom(QHostAddress::LocalHost);
    remote->write("command1");
    QTRY_COMPARE(madeTexts(), QStringList{"PgDown"});
    remote->write("command10command1");
    QTRY_COMPARE(madeTexts(), (QStringList{"PgDown", "window 1", "PgDown"}));
}

void tst_receiverOverLoopback::aHeldCommand1IsMadeWhenTheRemoteCloses()
{
    start(QHostAddress::LocalHost, AllowList::localNetworks());
    auto remote = connectFrom(QHostAddress::LocalHost);
    remote->write("command2command1");
    remote->disconnectFromHost();
    QTRY_COMPARE(madeTexts(), (QStringList{"PgUp", "PgDown"}));
    QTRY_COMPARE(logCount(QStringLiteral("closed by the remote")), 1);
    QVERIFY(!receiver->hasRemote());
}

void tst_receiverOverLoopback::keepsOrderUnderABurst()
{
    // The order is the word reader's; the limit would drop most of them.
    wordsPerSecond = 0;
    start(QHostAddress::LocalHost, AllowList::localNetworks());
    auto remote = connectFrom(QHostAddress::LocalHost);
    // Forward, Back, Start and Stop only: they are keys, and command1 meets
    // every kind of neighbour.
    QStringList expected;
    QByteArray burst;
    QRandomGenerator random(11);
    const QStringList names{"PgDown", "PgUp", "F5", "Esc"};
    for (int i = 0; i < 10000; ++i) {
        const int row = static_cast<int>(random.bounded(4));
        burst += commandTable.at(static_cast<std::size_t>(row)).word;
        expected << names.at(row);
    }
    remote->write(burst);
    QTRY_COMPARE_WITH_TIMEOUT(keys.made.size(), 10000, 20000);
    QCOMPARE(madeTexts(), expected);
    QCOMPARE(logCount(QStringLiteral("skipping")), 0);
}

void tst_receiverOverLoopback::aFloodIsCutToTheLimitAndSaidOnceASecond()
{
    start(QHostAddress::LocalHost, AllowList::localNetworks());
    auto remote = connectFrom(QHostAddress::LocalHost);
    QByteArray flood;
    for (int i = 0; i < 2000; ++i)
        flood += "command9";
    remote->write(flood);
    QTRY_VERIFY_WITH_TIMEOUT(logCount(QStringLiteral("words: more than 20 a second")) == 1, 5000);
    // The burst, and what came back in the few milliseconds of reading.
    QVERIFY2(keys.made.size() >= WordRateLimit::defaultBurst
                 && keys.made.size() < 2 * WordRateLimit::defaultBurst,
             qPrintable(QString::number(keys.made.size())));
    const int made = static_cast<int>(keys.made.size());
    QVERIFY(logCount(QStringLiteral("dropped %1 words").arg(2000 - made)) == 1);
    // Afterwards a person's press is made again.
    remote->write("command2");
    QTRY_COMPARE(madeTexts().last(), QStringLiteral("PgUp"));
    QCOMPARE(remote->state(), QAbstractSocket::ConnectedState);
}

void tst_receiverOverLoopback::comingAgainBuysNoNewBurst()
{
    // One word a second after the burst: the time between the floods
    // gives back next to nothing.
    wordsPerSecond = 1;
    start(QHostAddress::LocalHost, AllowList::localNetworks());
    QByteArray flood;
    for (int i = 0; i < 50; ++i)
        flood += "command4";
    for (int round = 0; round < 3; ++round) {
        auto remote = connectFrom(QHostAddress::LocalHost);
        remote->write(flood);
        QTRY_VERIFY(logCount(QStringLiteral("words: more than 1 a second")) > round);
        remote->disconnectFromHost();
        QTRY_COMPARE(logCount(QStringLiteral("closed by the remote")), round + 1);
    }
    QVERIFY2(keys.made.size() < WordRateLimit::defaultBurst + 5,
             qPrintable(QString::number(keys.made.size())));
}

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
    start(address, list);
    auto remote = connectFrom(address);
    QVERIFY(remote->state() == QAbstractSocket::ConnectedState);
    remote->write("command2");
    if (allowed) {
        QTRY_COMPARE(madeTexts(), QStringList{"PgUp"});
        QCOMPARE(remote->state(), QAbstractSocket::ConnectedState);
    } else {
        // Closed at once, without a word read.
        QTRY_COMPARE(remote->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(logCount(QStringLiteral("refused: not in the allowed addresses")), 1);
        QVERIFY(runUntilIdle());
        QVERIFY(keys.made.isEmpty());
        QVERIFY(!receiver->hasRemote());
    }
    QCOMPARE(remote->bytesAvailable(), 0);
}

void tst_receiverOverLoopback::anIPv4PeerOnEveryAddressIsMatchedAsIPv4()
{
    AllowList list;
    list.add(*AllowList::parseRange(QStringLiteral("127.0.0.0/8")));
    start(QHostAddress::Any, list);
    auto remote = connectFrom(QHostAddress::LocalHost);
    remote->write("command3");
    QTRY_COMPARE(madeTexts(), QStringList{"F5"});
    QVERIFY2(logLines.first().startsWith(QLatin1String("127.0.0.1:")), qPrintable(logLines.first()));
}

void tst_receiverOverLoopback::aPeerOnThisComputersOwnNetworkIsAllowed()
{
    // The loopback interface's own subnet stands for a LAN numbered from
    // public space: no range names it, the interface does.
    AllowList list;
    list.addOwnNetworks();
    QVERIFY2(list.text().contains(QLatin1String("127.0.0.0/8")), qPrintable(list.text()));
    start(QHostAddress::Any, list);
    QTcpSocket remote;
    QVERIFY(remote.bind(QHostAddress(QStringLiteral("127.0.0.2"))));
    remote.connectToHost(QHostAddress::LocalHost, receiver->port());
    QVERIFY(remote.waitForConnected(5000));
    remote.write("command3");
    QTRY_COMPARE(madeTexts(), QStringList{"F5"});
    QVERIFY2(logLines.first().startsWith(QLatin1String("127.0.0.2:")), qPrintable(logLines.first()));
}

void tst_receiverOverLoopback::peersOfOwnNetworks()
{
    // Run by inOwnNetwork.sh, in a namespace of its own.
    if (qEnvironmentVariableIsEmpty("TOLVANE_TEST_OWN_NETWORK"))
        QSKIP("needs the namespace that tests/support/inOwnNetwork.sh makes");
    start(QHostAddress::Any, AllowList::localNetworks());

    // A network numbered from public space, that this computer is on.
    QTcpSocket neighbour;
    QVERIFY(neighbour.bind(QHostAddress(QStringLiteral("198.51.100.2"))));
    neighbour.connectToHost(QHostAddress(QStringLiteral("198.51.100.1")), receiver->port());
    QVERIFY(neighbour.waitForConnected(5000));
    neighbour.write("command3");
    QTRY_COMPARE(madeTexts(), QStringList{"F5"});
    QVERIFY2(logLines.last().startsWith(QStringLiteral("198.51.100.2:%1  ").arg(neighbour.localPort())),
             qPrintable(logLines.join(QLatin1Char('\n'))));

    // A link-local peer, logged with the interface it came by.
    QTcpSocket linkLocal;
    QVERIFY(linkLocal.bind(QHostAddress(QStringLiteral("fe80::2%lo"))));
    linkLocal.connectToHost(QHostAddress(QStringLiteral("fe80::1%lo")), receiver->port());
    QVERIFY2(linkLocal.waitForConnected(5000), qPrintable(linkLocal.errorString()));
    linkLocal.write("command4");
    QTRY_COMPARE(madeTexts(), (QStringList{"F5", "Esc"}));
    QVERIFY2(logLines.last().startsWith(QStringLiteral("[fe80::2%lo]:%1  ").arg(linkLocal.localPort())),
             qPrintable(logLines.join(QLatin1Char('\n'))));
}

void tst_receiverOverLoopback::aNewRemoteReplacesTheCurrentOne()
{
    start(QHostAddress::LocalHost, AllowList::localNetworks());
    auto first = connectFrom(QHostAddress::LocalHost);
    const quint16 firstPort = first->localPort();
    first->write("command2");
    QTRY_COMPARE(madeTexts(), QStringList{"PgUp"});
    // The first remote's Forward is still held when the second one comes.
    first->write("command1");
    first->flush();
    auto second = connectFrom(QHostAddress::LocalHost);
    QTRY_COMPARE(first->state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(logCount(QStringLiteral("connected, replacing 127.0.0.1:%1").arg(firstPort)), 1);
    second->write("command4");
    QTRY_COMPARE(madeTexts(), (QStringList{"PgUp", "PgDown", "Esc"}));
    QVERIFY(receiver->hasRemote());
    QVERIFY(sendsNothingBack(*second));
}

void tst_receiverOverLoopback::garbageIsLoggedOnceForEachConnection()
{
    start(QHostAddress::LocalHost, AllowList::localNetworks());
    auto remote = connectFrom(QHostAddress::LocalHost);
    remote->write("hello\r\ncommand2");
    QTRY_COMPARE(keys.made.size(), 1);
    remote->write("\r\ncommand2\r\n");
    QTRY_COMPARE(keys.made.size(), 2);
    QCOMPARE(logCount(QStringLiteral("skipping bytes that form no word")), 1);
    auto next = connectFrom(QHostAddress::LocalHost);
    next->write("?command2");
    QTRY_COMPARE(keys.made.size(), 3);
    QCOMPARE(logCount(QStringLiteral("skipping bytes that form no word")), 2);
}

void tst_receiverOverLoopback::aKibibyteWithoutAWordCloses()
{
    start(QHostAddress::LocalHost, AllowList::localNetworks());
    auto remote = connectFrom(QHostAddress::LocalHost);
    remote->write("command2" + QByteArray(1024, 'x') + "command2");
    QTRY_COMPARE(remote->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(madeTexts(), QStringList{"PgUp"});
    QCOMPARE(logCount(QStringLiteral("closed: 1024 bytes in a row formed no word")), 1);
    QVERIFY(!receiver->hasRemote());
}

void tst_receiverOverLoopback::aKeyThatCannotBeMadeIsLoggedAndTheNextIsMade()
{
    start(QHostAddress::LocalHost, AllowList::localNetworks());
    auto remote = connectFrom(QHostAddress::LocalHost);
    keys.refuse = true;
    remote->write("command3");
    QTRY_COMPARE(logCount(QStringLiteral("command3 Start: F5 failed: the keyboard map has no key")), 1);
    keys.refuse = false;
    remote->write("command4");
    QTRY_COMPARE(madeTexts(), QStringList{"Esc"});
}

void tst_receiverOverLoopback::unboundButtonsAreLoggedAndDoNothing()
{
    start(QHostAddress::LocalHost, AllowList::localNetworks());
    auto remote = connectFrom(QHostAddress::LocalHost);
    remote->write(wordOf("Slower") + wordOf("Faster") + wordOf("Quit Slideshow") + wordOf("Back"));
    QTRY_COMPARE(madeTexts(), QStringList{"PgUp"});
    QCOMPARE(logCount(QStringLiteral("command5 Slower: does nothing")), 1);
    QCOMPARE(logCount(QStringLiteral("command6 Faster: does nothing")), 1);
    QCOMPARE(logCount(QStringLiteral("command12 Quit Slideshow: does nothing")), 1);
}

QTEST_GUILESS_MAIN(tst_receiverOverLoopback)
#include "tst_receiverOverLoopback.moc"
