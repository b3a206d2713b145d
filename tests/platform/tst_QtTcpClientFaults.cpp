// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TolvaneError.h"
#include "platform/qt/QtTcpClient.h"
#include "support/core/ClosedPort.h"
#include "support/core/LoopbackPeer.h"
#include "support/core/RawPeer.h"
#include "support/core/runUntilIdle.h"
#include "support/core/spinUntil.h"
#include "support/widgets/testMain.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QTcpServer>
#include <future>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

// The real socket when the network, the environment or the peer misbehave.
class tst_QtTcpClientFaults : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void neverUsesAProxy_data();
    void neverUsesAProxy();
    void resetBeforeWeLookedIsOneEventAndNoSecondDial();
    void wordIsOnTheWireBeforeSendReturns();
    void peerThatNeverReadsIsRefusedPastTheBound();
    void eventsQueuedBeforeAReconnectAreDropped();
    void thousandConnectCloseCyclesLeakNoDescriptor();
    void hostWithAControlCharacterIsRefused_data();
    void hostWithAControlCharacterIsRefused();
    void stillConnectingMessageKeepsTheHostAsTyped_data();
    void stillConnectingMessageKeepsTheHostAsTyped();

  private:
    // Starts connecting to the peer and takes the connection on its side.
    RawPeer::Handle dialAndAccept(RawPeer &peer);

    // Declared ahead of the two spies, which watch it, so that it is destroyed after them.
    std::unique_ptr<QtTcpClient> client;
    std::unique_ptr<QSignalSpy> closes;
    std::unique_ptr<QSignalSpy> errors;
};

// Connect only starts the connection, and the wait on the peer's side is limited to five seconds.
// The result is RawPeer::none when nothing arrived, so callers check it first. The client's own
// state may still be behind at that point; a test that sends waits for Connected itself.
RawPeer::Handle tst_QtTcpClientFaults::dialAndAccept(RawPeer &peer)
{
    client->setRemoteHost(QStringLiteral("127.0.0.1"));
    client->setRemotePort(peer.port());
    client->Connect();
    return peer.acceptWithin(5000);
}

// Qt Test runs this before each test function and each data row, so the client is new and both
// spies start counting at zero.
void tst_QtTcpClientFaults::init()
{
    client = std::make_unique<QtTcpClient>();
    closes = std::make_unique<QSignalSpy>(client.get(), &TcpClient::Closed);
    errors = std::make_unique<QSignalSpy>(client.get(), &TcpClient::Error);
}

void tst_QtTcpClientFaults::cleanup()
{
    closes.reset();
    errors.reset();
    client.reset();
    // The proxy settings and the environment belong to the whole process. Left in place, they
    // would reach the client of the next row.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "socks_proxy", "no_proxy"})
        qunsetenv(name);
}

void tst_QtTcpClientFaults::neverUsesAProxy_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("fromEnvironment");
    QTest::newRow("a name, proxy from the environment") << QStringLiteral("localhost") << true;
    QTest::newRow("an address, proxy from the environment") << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("a name, application proxy") << QStringLiteral("localhost") << false;
    QTest::newRow("an address, application proxy") << QStringLiteral("127.0.0.1") << false;
    // The toolkit itself passes loopback names and addresses by; a name of
    // our own for 127.0.0.1 is what it would send through a proxy.
    const QString privateName = qEnvironmentVariable("TOLVANE_TEST_PRIVATE_NAME");
    if (!privateName.isEmpty()) {
        QTest::newRow("a private name, proxy from the environment") << privateName << true;
        QTest::newRow("a private name, application proxy") << privateName << false;
    }
}

// The proxy here is a bare listener that never answers. A client that dialled it would leave a
// pending connection there and its word would not reach the peer, so both ends are checked.
void tst_QtTcpClientFaults::neverUsesAProxy()
{
    QFETCH(QString, host);
    QFETCH(bool, fromEnvironment);
    // Both listen before any proxy is set, so that they are not proxied.
    LoopbackPeer peer;
    QTcpServer proxy;
    proxy.setProxy(QNetworkProxy::NoProxy);
    QVERIFY(proxy.listen(QHostAddress::LocalHost, 0));
    const QString proxyUrl = QStringLiteral("http://127.0.0.1:%1").arg(proxy.serverPort());
    if (fromEnvironment) {
        for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "socks_proxy"})
            qputenv(name, proxyUrl.toLatin1());
        // Makes Qt look up the system's proxy for new connections, which on Linux includes reading
        // the variables set above.
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    } else {
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.serverPort()));
    }

    client->setRemoteHost(host);
    client->setRemotePort(peer.port());
    client->Connect();
    QTRY_COMPARE(client->State(), SocketState::Connected);
    QVERIFY_THROWS_NO_EXCEPTION(client->SendData(QStringLiteral("command1")));
    // Connected alone does not say who answered. The word arriving at this peer does.
    QTRY_COMPARE(peer.received(), QByteArray("command1"));
    QVERIFY(!proxy.hasPendingConnections());
    QCOMPARE(errors->count(), 0);
}

void tst_QtTcpClientFaults::resetBeforeWeLookedIsOneEventAndNoSecondDial()
{
    RawPeer peer;
    // The kernel completes the handshake by itself; the peer accepts and
    // resets before our event loop has run even once.
    const RawPeer::Handle accepted = dialAndAccept(peer);
    QVERIFY(accepted != RawPeer::none);
    RawPeer::reset(accepted);

    // Whether a reset shows up as Closed or as Error is left open; the sum of both is what must be
    // one.
    QTRY_COMPARE(closes->count() + errors->count(), 1);
    // The wait above ends as soon as the sum reaches one. Running the loop until it is idle gives
    // a second, late event the chance to show itself before the sum is compared again.
    QVERIFY(runUntilIdle());
    QCOMPARE(closes->count() + errors->count(), 1);
    QCOMPARE(client->State(), SocketState::Closed);
    // Nobody dialled again behind the user's back.
    const RawPeer::Handle again = peer.acceptWithin(200);
    // Closed before the comparison, because a failing QCOMPARE returns at once and would leave the
    // handle open. When the test passes, this is called with RawPeer::none.
    RawPeer::close(again);
    QCOMPARE(again, RawPeer::none);
    QVERIFY_THROWS_EXCEPTION(TolvaneError, client->SendData(QStringLiteral("command1")));
}

// A SendData that only filled a buffer for the event loop to write later would fail here: nothing
// runs the loop while this thread waits, and the receiver gives up after three seconds. The nine
// bytes it waits for are the length of "command12".
void tst_QtTcpClientFaults::wordIsOnTheWireBeforeSendReturns()
{
    RawPeer peer;
    const RawPeer::Handle accepted = dialAndAccept(peer);
    QVERIFY(accepted != RawPeer::none);
    QTRY_COMPARE(client->State(), SocketState::Connected);

    // The receiver waits on a thread of its own while this thread sends and
    // then waits too, so our event loop never runs in between.
    auto received = std::async(std::launch::async, [&] { return peer.receiveWithin(accepted, 9, 3000); });
    client->SendData(QStringLiteral("command12"));
    // Blocks without processing events, which is the point of the test. QTRY_COMPARE would run the
    // event loop and hide a delayed write.
    QCOMPARE(received.get(), QByteArray("command12"));
    RawPeer::close(accepted);
}

void tst_QtTcpClientFaults::peerThatNeverReadsIsRefusedPastTheBound()
{
    RawPeer peer(4096);
    const RawPeer::Handle accepted = dialAndAccept(peer);
    QVERIFY(accepted != RawPeer::none);
    QTRY_COMPARE(client->State(), SocketState::Connected);
    // Small kernel buffers on both sides, so that the bound is what stops it.
    const int sendBuffer = 4096;
    // Possible only now, since the descriptor belongs to the connected socket. The cast is for
    // Winsock, whose setsockopt takes a const char pointer.
    setsockopt(client->socketDescriptor(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char *>(&sendBuffer),
               sizeof sendBuffer);

    const QString word = QStringLiteral("command1");
    qint64 sent = 0;
    QString refusal;
    // The second condition ends the loop at four times the limit, so a client without a bound
    // fails the test instead of filling the memory.
    while (refusal.isEmpty() && sent < 4 * QtTcpClient::unsentLimit) {
        try {
            client->SendData(word);
            sent += word.size();
        } catch (const TolvaneError &error) {
            refusal = error.description();
        }
    }
    QVERIFY2(!refusal.isEmpty(), "the words piled up without limit");
    // A refusal may come only when one more word would reach the bound. With a limit of 1000 bytes
    // and this word of 8, a refusal after 992 bytes would pass and one after 984 would fail. More
    // than the limit may have been sent, as the kernel's buffers take a share.
    QVERIFY2(sent >= QtTcpClient::unsentLimit - word.size(), qPrintable(QString::number(sent)));
    QVERIFY2(refusal.contains(QStringLiteral("stopped reading")), qPrintable(refusal));
    // The refused word is dropped; the connection is still there.
    QVERIFY_THROWS_EXCEPTION(TolvaneError, client->SendData(word));
    QCOMPARE(client->State(), SocketState::Connected);
    // The refusal reaches the caller as an exception alone, without a Closed or Error signal.
    QCOMPARE(closes->count() + errors->count(), 0);
    RawPeer::close(accepted);
}

void tst_QtTcpClientFaults::eventsQueuedBeforeAReconnectAreDropped()
{
    LoopbackPeer peer;
    client->setRemoteHost(peer.host());
    client->setRemotePort(peer.port());
    client->Connect();
    QTRY_COMPARE(client->State(), SocketState::Connected);
    QTRY_VERIFY(peer.hasConnection());
    peer.send("hello");
    peer.closeConnection();
    // Let the socket see the data and the close, so that DataArrival and
    // Close are queued, but stop before they are delivered: one pass of the
    // event loop at a time.
    QElapsedTimer clock;
    clock.start();
    // QTRY_COMPARE would not do here, since it keeps processing events and could deliver the
    // queued signals. The state is looked at after each single pass, and the loop stops at the
    // first one that shows Closed.
    while (client->State() != SocketState::Closed && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCOMPARE(client->State(), SocketState::Closed);
    // Confirms the starting point: the state has changed, but the signal has not been delivered
    // yet.
    QCOMPARE(closes->count(), 0);
    // Attached before the second Connect, so a queued DataArrival delivered after it would be
    // counted.
    QSignalSpy arrivals(client.get(), &TcpClient::DataArrival);
    client->Connect();
    QTRY_COMPARE(peer.acceptedCount(), 2);
    QTRY_COMPARE(client->State(), SocketState::Connected);
    QVERIFY(runUntilIdle());
    QCOMPARE(closes->count(), 0);
    QCOMPARE(arrivals.count(), 0);
}

void tst_QtTcpClientFaults::thousandConnectCloseCyclesLeakNoDescriptor()
{
    RawPeer peer;
    client->setRemoteHost(QStringLiteral("127.0.0.1"));
    client->setRemotePort(peer.port());
    // Counted once the peer exists, so that its listening socket is in both counts.
    const int before = openDescriptorCount();
    for (int cycle = 0; cycle < 1000; ++cycle) {
        client->Connect();
        const RawPeer::Handle accepted = peer.acceptWithin(5000);
        QVERIFY(accepted != RawPeer::none);
        QVERIFY2(spinUntil([&] { return client->State() == SocketState::Connected; }),
                 qPrintable(QStringLiteral("cycle %1").arg(cycle)));
        // Every other cycle the peer ends it, the others we do.
        if (cycle % 2 == 0) {
            RawPeer::close(accepted);
            // Only the even cycles add a Closed signal: cycle 0 expects 1, cycle 2 expects 2 and
            // cycle 998 expects 500. The count would be off if the client's own Close() in the odd
            // cycles emitted one too.
            QVERIFY(spinUntil([&] { return closes->count() == cycle / 2 + 1; }));
        } else {
            client->Close();
            // The peer lives in this process, so its end would be counted as an open descriptor as
            // well.
            RawPeer::close(accepted);
        }
    }
    QCOMPARE(errors->count(), 0);
    if (before < 0)
        QSKIP("This system cannot count its open descriptors.");
    QCOMPARE(openDescriptorCount(), before);
}

void tst_QtTcpClientFaults::hostWithAControlCharacterIsRefused_data()
{
    QTest::addColumn<QString>("host");
    // The length is given because the text would otherwise end at the NUL: nine characters of
    // address, the NUL and the x make 11.
    QTest::newRow("NUL inside") << QString::fromUtf16(u"127.0.0.1\0x", 11);
    QTest::newRow("line feed at the end") << QStringLiteral("127.0.0.1\n");
    QTest::newRow("tab in front") << QStringLiteral("\t127.0.0.1");
    QTest::newRow("delete") << QStringLiteral("127.0.0.1\x7f");
    QTest::newRow("C1 control") << QStringLiteral("127.0.0.1\u0085");
}

void tst_QtTcpClientFaults::hostWithAControlCharacterIsRefused()
{
    QFETCH(QString, host);
    LoopbackPeer peer;
    // The port is a good one, so the host is the only reason left for a refusal.
    client->setRemotePort(peer.port());
    QVERIFY_THROWS_EXCEPTION(TolvaneError, client->setRemoteHost(host));
    QVERIFY_THROWS_EXCEPTION(TolvaneError, client->Connect());
    QVERIFY(runUntilIdle());
    QCOMPARE(peer.acceptedCount(), 0);
}

void tst_QtTcpClientFaults::stillConnectingMessageKeepsTheHostAsTyped_data()
{
    QTest::addColumn<QString>("host");
    // What the message must repeat. The long host is cut to "::1%" and 16 letters, 20 characters
    // in all, followed by an ellipsis.
    QTest::addColumn<QString>("shown");
    // The host holds "%1", which QString::arg() takes for a placeholder. A message that passed the
    // host through another arg() would show the port in its place.
    QTest::newRow("a %1 of its own: ::1 with scope 1") << QStringLiteral("::1%1") << QStringLiteral("::1%1");
    // A box that repeated it whole would be too large to be mapped at all.
    QTest::newRow("a scope of 1 MiB of letters")
        << QStringLiteral("::1%") + QString(1024 * 1024, u'a')
        << QStringLiteral("::1%") + QString(16, u'a') + QChar(0x2026);
}

void tst_QtTcpClientFaults::stillConnectingMessageKeepsTheHostAsTyped()
{
    QFETCH(QString, host);
    QFETCH(QString, shown);
    const ClosedPort closed;
    const quint16 port = closed.port();
    client->setRemoteHost(host);
    client->setRemotePort(port);
    // No event is processed from here to SendData, so the attempt cannot fail in between and
    // change the state.
    client->Connect();
    if (client->State() != SocketState::Connecting)
        QSKIP("This system has no IPv6 loopback to start a connection to.");
    try {
        client->SendData(QStringLiteral("command1"));
        // Without this, a SendData that did not throw would let the test pass unnoticed.
        QFAIL("sent while the connection was being made");
    } catch (const TolvaneError &error) {
        QCOMPARE(error.description(), QStringLiteral("Not connected yet: the connection to ") + shown
                                          + QStringLiteral(" port ") + QString::number(port)
                                          + QStringLiteral(" is still being made."));
    }
    client->Close();
}

TOLVANE_TEST_MAIN(tst_QtTcpClientFaults)
#include "tst_QtTcpClientFaults.moc"
