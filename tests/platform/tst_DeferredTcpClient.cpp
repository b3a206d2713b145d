// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TolvaneError.h"
#include "platform/make/DeferredTcpClient.h"
#include "platform/qt/QtTcpClient.h"
#include "support/core/ClosedPort.h"
#include "support/core/LoopbackPeer.h"
#include "support/core/runUntilIdle.h"
#include "support/widgets/testMain.h"

// The socket that the program's own wiring makes at its first use: nothing
// before, and from then on the real socket, against a real peer on loopback,
// whose events arrive as the stand-in's.
class tst_DeferredTcpClient : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void madeByTheFirstCallButState_data();
    void madeByTheFirstCallButState();
    void carriesWordsDataAndThePeersClose();
    void raisesARefusedConnectionsError();

  private:
    void connectToPeer();

    // How often the factory has run: 0 until the first use, then 1 however many calls follow.
    int madeCount = 0;
    std::unique_ptr<LoopbackPeer> peer;
    std::unique_ptr<DeferredTcpClient> client;
    std::unique_ptr<QSignalSpy> closes;
    std::unique_ptr<QSignalSpy> errors;
};

void tst_DeferredTcpClient::init()
{
    // One test object serves all the tests and rows, so the count has to be set back by hand.
    madeCount = 0;
    peer = std::make_unique<LoopbackPeer>();
    // Only hands over the factory; no socket exists until the client calls it.
    client = std::make_unique<DeferredTcpClient>([this] {
        ++madeCount;
        return std::make_unique<QtTcpClient>();
    });
    closes = std::make_unique<QSignalSpy>(client.get(), &TcpClient::Closed);
    errors = std::make_unique<QSignalSpy>(client.get(), &TcpClient::Error);
}

void tst_DeferredTcpClient::cleanup()
{
    closes.reset();
    errors.reset();
    // The client goes before the peer, so the end of the peer's side is not reported to a client
    // still listening.
    client.reset();
    peer.reset();
}

void tst_DeferredTcpClient::connectToPeer()
{
    client->setRemoteHost(peer->host());
    client->setRemotePort(peer->port());
    client->Connect();
    QTRY_COMPARE(client->State(), SocketState::Connected);
    QTRY_VERIFY(peer->hasConnection());
}

void tst_DeferredTcpClient::madeByTheFirstCallButState_data()
{
    // The name picks the call in the test's chain of comparisons. SendData is its last,
    // unconditional branch, so a new row needs a comparison of its own ahead of that.
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("throws");
    QTest::newRow("setRemoteHost") << QStringLiteral("setRemoteHost") << false;
    QTest::newRow("setRemotePort") << QStringLiteral("setRemotePort") << false;
    QTest::newRow("Close") << QStringLiteral("Close") << false;
    QTest::newRow("GetData") << QStringLiteral("GetData") << false;
    // The made socket's own refusal, as it would have been.
    QTest::newRow("SendData") << QStringLiteral("SendData") << true;
}

void tst_DeferredTcpClient::madeByTheFirstCallButState()
{
    QFETCH(QString, first);
    QFETCH(bool, throws);
    // State has no row because it is asked here, ahead of each one: it must answer Closed and
    // still leave the count at 0.
    QCOMPARE(client->State(), SocketState::Closed);
    QCOMPARE(madeCount, 0);
    bool thrown = false;
    try {
        if (first == QLatin1String("setRemoteHost"))
            client->setRemoteHost(peer->host());
        else if (first == QLatin1String("setRemotePort"))
            client->setRemotePort(peer->port());
        else if (first == QLatin1String("Close"))
            client->Close();
        else if (first == QLatin1String("GetData")) {
            ArrivedData data;
            client->GetData(data);
            // With nothing arrived, GetData is not an error and gives no bytes.
            QVERIFY(data.isEmpty());
        } else
            client->SendData(QStringLiteral("command1"));
    } catch (const TolvaneError &) {
        thrown = true;
    }
    QCOMPARE(thrown, throws);
    // Holds for the row that throws too: the socket is made first and then refuses, and it is
    // kept.
    QCOMPARE(madeCount, 1);
    QCOMPARE(client->State(), SocketState::Closed);
    connectToPeer();
    // Connecting after the first call goes on with the same socket.
    QCOMPARE(madeCount, 1);
    QVERIFY(runUntilIdle());
    // The sum is 0 only if both are, so Close on a socket that was never connected must not raise
    // Closed.
    QCOMPARE(closes->count() + errors->count(), 0);
}

void tst_DeferredTcpClient::carriesWordsDataAndThePeersClose()
{
    QByteArray drained;
    // Connected before the connection is made, so no arrival is missed. The bytes are appended
    // because they may come in more than one piece.
    connect(client.get(), &TcpClient::DataArrival, this, [&] {
        ArrivedData data;
        client->GetData(data);
        drained += data.bytes();
    });
    connectToPeer();
    client->SendData(QStringLiteral("command1"));
    QTRY_COMPARE(peer->received(), QByteArray("command1"));
    peer->send("ok");
    QTRY_COMPARE(drained, QByteArray("ok"));
    peer->closeConnection();
    QTRY_COMPARE(closes->count(), 1);
    QVERIFY(runUntilIdle());
    // Counted again once idle, to catch a close reported twice.
    QCOMPARE(closes->count(), 1);
    QCOMPARE(errors->count(), 0);
    QCOMPARE(client->State(), SocketState::Closed);
    QCOMPARE(madeCount, 1);
}

void tst_DeferredTcpClient::raisesARefusedConnectionsError()
{
    const ClosedPort closed;
    client->setRemoteHost(QStringLiteral("127.0.0.1"));
    client->setRemotePort(closed.port());
    client->Connect();
    // The error must not be raised from within Connect(); it comes later, from the event loop.
    QCOMPARE(errors->count(), 0);
    QTRY_COMPARE(errors->count(), 1);
    // The second argument of the first Error raised. Only its being there is checked, not its
    // wording.
    QVERIFY(!errors->at(0).at(1).toString().isEmpty());
    // A connection that was never made is reported as an error and not as a close as well.
    QCOMPARE(closes->count(), 0);
}

TOLVANE_TEST_MAIN(tst_DeferredTcpClient)
#include "tst_DeferredTcpClient.moc"
