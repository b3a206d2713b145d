// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TolvaneError.h"
#include "platform/qt/QtTcpClient.h"
#include "support/core/ClosedPort.h"
#include "support/core/LoopbackPeer.h"
#include "support/core/RawPeer.h"
#include "support/core/runUntilIdle.h"
#include "support/widgets/testMain.h"

#include <future>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#endif

namespace {

// Bytes that the kernel holds for the descriptor, not yet read by anyone.
qint64 waitingInTheKernel(qintptr descriptor)
{
#ifdef Q_OS_WIN
    // Winsock wants the count as a u_long and the BSD call as an int, so each branch declares its
    // own variable and both end in the one qint64.
    u_long waiting = 0;
    ioctlsocket(SOCKET(descriptor), FIONREAD, &waiting);
#else
    int waiting = 0;
    ioctl(int(descriptor), FIONREAD, &waiting);
#endif
    return qint64(waiting);
}

} // namespace

// The real socket against a real peer on loopback.
class tst_QtTcpClient : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void refusesWhatCannotBeAPeer_data();
    void refusesWhatCannotBeAPeer();
    void connectsByNameWithoutBlocking();
    void sendsEachWordAtOnceWithoutDelay();
    void refusesToSendUntilConnected();
    void drainsDataOfAnySize();
    void whatCameDuringAHandlersOwnLoopArrivesAfterIt();
    void peerCloseIsOneCloseAndNoError_data();
    void peerCloseIsOneCloseAndNoError();
    void peerEndComesAfterAllThatCameBeforeIt_data();
    void peerEndComesAfterAllThatCameBeforeIt();
    void refusedConnectionIsOneErrorThatLaterSendsExplain();
    void closingOrReconnectingOurselvesRaisesNothing();
    void connectsAgainAfterThePeerClosed();

  private:
    void connectToPeer();

    std::unique_ptr<LoopbackPeer> peer;
    std::unique_ptr<QtTcpClient> client;
    // Both spies count over all the connections that a test makes, not per connection, so a test
    // that reconnects checks the totals.
    std::unique_ptr<QSignalSpy> closes;
    std::unique_ptr<QSignalSpy> errors;
};

// Qt Test calls this before each test function and again before each data row, so no row sees the
// connection or the counts of another. The spies are attached before any Connect, so even the
// earliest signal is counted.
void tst_QtTcpClient::init()
{
    peer = std::make_unique<LoopbackPeer>();
    client = std::make_unique<QtTcpClient>();
    closes = std::make_unique<QSignalSpy>(client.get(), &TcpClient::Closed);
    errors = std::make_unique<QSignalSpy>(client.get(), &TcpClient::Error);
}

// The reverse of init: the spies go before the client they watch, and the client before the peer,
// so that the peer's own end finds no client left to report it.
void tst_QtTcpClient::cleanup()
{
    closes.reset();
    errors.reset();
    client.reset();
    peer.reset();
}

// Waits for both ends. The client can be Connected before the peer has taken the connection up,
// and a test that then sends from the peer or closes it needs the peer's side to be there.
void tst_QtTcpClient::connectToPeer()
{
    client->setRemoteHost(peer->host());
    client->setRemotePort(peer->port());
    client->Connect();
    QTRY_COMPARE(client->State(), SocketState::Connected);
    QTRY_VERIFY(peer->hasConnection());
}

void tst_QtTcpClient::refusesWhatCannotBeAPeer_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<qint32>("port");
    QTest::addColumn<bool>("refused");
    QTest::newRow("lowest port") << "127.0.0.1" << 1 << false;
    QTest::newRow("highest port") << "127.0.0.1" << 65535 << false;
    QTest::newRow("port 0") << "127.0.0.1" << 0 << true;
    // Cut to 16 bits, -3 would become 65533, a usable port, and 65536 would become 0. The range
    // therefore has to be checked on the full 32-bit value.
    QTest::newRow("negative port") << "127.0.0.1" << -3 << true;
    QTest::newRow("past the port range") << "127.0.0.1" << 65536 << true;
    QTest::newRow("empty host") << "" << 80 << true;
    // Blanks alone count as no host, while blanks around a real name are accepted, as
    // connectsByNameWithoutBlocking shows.
    QTest::newRow("blank host") << "  \t" << 80 << true;
}

// Connect is not called here, so a refusal has to come from the setters themselves, and as a
// TolvaneError with a description.
void tst_QtTcpClient::refusesWhatCannotBeAPeer()
{
    QFETCH(QString, host);
    QFETCH(qint32, port);
    QFETCH(bool, refused);
    bool raised = false;
    try {
        client->setRemoteHost(host);
        client->setRemotePort(port);
    } catch (const TolvaneError &error) {
        raised = true;
        QVERIFY(!error.description().isEmpty());
    } catch (...) {
        QFAIL("an error of another kind");
    }
    QCOMPARE(raised, refused);
}

void tst_QtTcpClient::connectsByNameWithoutBlocking()
{
    // The blanks around the name are deliberate: the connection must be made in spite of them.
    client->setRemoteHost(QStringLiteral(" localhost "));
    client->setRemotePort(peer->port());
    client->Connect();
    // Returned before the name was looked up: the lookup is still going on.
    QCOMPARE(client->State(), SocketState::ResolvingHost);
    QTRY_COMPARE(client->State(), SocketState::Connected);
    QTRY_VERIFY(peer->hasConnection());
    QCOMPARE(errors->count(), 0);
}

void tst_QtTcpClient::sendsEachWordAtOnceWithoutDelay()
{
    connectToPeer();
    // Starts at 0 so that the value checked below can only have come from the socket. Any value
    // other than 0 means that the option is on.
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    QCOMPARE(getsockopt(client->socketDescriptor(), IPPROTO_TCP, TCP_NODELAY,
                        reinterpret_cast<char *>(&noDelay), &size),
             0);
    QVERIFY(noDelay != 0);

    // Two short sends in a row are the case that Nagle's algorithm would delay, by holding the
    // second until the first is acknowledged.
    client->SendData(QStringLiteral("command1"));
    client->SendData(QStringLiteral("command10"));
    // Already on the wire: the peer reads it without our event loop's help.
    QVERIFY(peer->received().isEmpty());
    // TCP keeps no borders between sends, so the two words are compared as one run of bytes.
    QTRY_COMPARE(peer->received(), QByteArray("command1command10"));
}

void tst_QtTcpClient::refusesToSendUntilConnected()
{
    try {
        client->SendData(QStringLiteral("command1"));
        QFAIL("sent before any connect");
    } catch (const TolvaneError &error) {
        QVERIFY(error.description().startsWith(QStringLiteral("Not connected")));
    }
    client->setRemoteHost(peer->host());
    client->setRemotePort(peer->port());
    client->Connect();
    // No event loop has run since Connect, so this send meets a connection that is still being
    // made and must get a different reason from the one above.
    try {
        client->SendData(QStringLiteral("command1"));
        QFAIL("sent while still connecting");
    } catch (const TolvaneError &error) {
        QVERIFY2(error.description().contains(QStringLiteral("still being made")),
                 qPrintable(error.description()));
    }
    QTRY_COMPARE(client->State(), SocketState::Connected);
    client->SendData(QStringLiteral("command2"));
    // The peer gets command2 alone: the two refused sends were not kept back and delivered once
    // the connection stood.
    QTRY_COMPARE(peer->received(), QByteArray("command2"));
}

void tst_QtTcpClient::drainsDataOfAnySize()
{
    // Every piece is kept here: a kept piece must stay what it was while the
    // client reads the next ones.
    QList<ArrivedData> pieces;
    qint64 drained = 0;
    int arrivals = 0;
    connect(client.get(), &TcpClient::DataArrival, this, [&] {
        ++arrivals;
        ArrivedData data;
        client->GetData(data);
        drained += data.size();
        pieces.append(data);
    });
    connectToPeer();
    QByteArray piece(64 * 1024, 'x');
    // A zero byte would cut short anything treated as a C string, and 0xff is not valid in UTF-8,
    // so these two show whether the bytes pass through unchanged.
    piece[0] = '\0';
    piece[1] = char(0xff);
    peer->send("1");
    QTRY_COMPARE(drained, qint64(1));
    QCOMPARE(pieces.first().text(), QStringLiteral("1"));
    // 128 pieces of 65536 bytes and the single first byte: 8388609 in all.
    const qint64 total = 1 + 128 * piece.size();
    for (int i = 0; i < 128; ++i)
        peer->send(piece);
    QTRY_COMPARE_WITH_TIMEOUT(drained, total, 20000);
    // One arrival for the lone byte and at least one for the rest. How TCP divides the rest is not
    // fixed, so no exact number can be asked for.
    QVERIFY(arrivals >= 2);
    QCOMPARE(client->State(), SocketState::Connected);
    QCOMPARE(closes->count() + errors->count(), 0);

    QByteArray bytes;
    QString text;
    for (const ArrivedData &data : std::as_const(pieces)) {
        bytes += data.bytes();
        text += data.text();
    }
    QCOMPARE(bytes, QByteArray("1") + piece.repeated(128));
    // One character a byte, a NUL and 0xff included.
    QCOMPARE(text.size(), qsizetype(total));
    // Index 0 is the lone "1", so the first piece begins at 1: its zero byte, then 0xff at 2, then
    // the first x at 3.
    QCOMPARE(text.at(1), QChar(0));
    QCOMPARE(text.at(2), QChar(0xff));
    QCOMPARE(text.at(3), QLatin1Char('x'));
}

void tst_QtTcpClient::whatCameDuringAHandlersOwnLoopArrivesAfterIt()
{
    QByteArray drained;
    int running = 0;
    int nested = 0;
    bool loopRun = false;
    connect(client.get(), &TcpClient::DataArrival, this, [&] {
        // Adds 0 when no other handler call is under way and 1 when this one came from inside
        // another, so nested stays 0 only if the calls never overlapped.
        nested += running;
        ++running;
        ArrivedData data;
        client->GetData(data);
        drained += data.bytes();
        if (!loopRun) {
            // As a box would: more comes, and the handler's own loop runs
            // until the socket has taken it in.
            loopRun = true;
            // This loop runs no events, so the three bytes gather in the kernel unread. Without it
            // the check for 0 below could pass before they had come at all, and the inner event
            // loop would have had nothing to take in.
            peer->send("234");
            QElapsedTimer clock;
            clock.start();
            while (waitingInTheKernel(client->socketDescriptor()) < 3 && clock.elapsed() < 5000) {
            }
            QTRY_COMPARE(waitingInTheKernel(client->socketDescriptor()), qint64(0));
        }
        --running;
    });
    connectToPeer();
    peer->send("1");
    QTRY_COMPARE(drained, QByteArray("1234"));
    QVERIFY(loopRun);
    QCOMPARE(nested, 0);
}

void tst_QtTcpClient::peerCloseIsOneCloseAndNoError_data()
{
    QTest::addColumn<bool>("reset");
    QTest::newRow("orderly close") << false;
    QTest::newRow("reset") << true;
}

void tst_QtTcpClient::peerCloseIsOneCloseAndNoError()
{
    QFETCH(bool, reset);
    connectToPeer();
    if (reset)
        peer->resetConnection();
    else
        peer->closeConnection();
    QTRY_COMPARE(closes->count(), 1);
    // Gives a second Close or a late Error the chance to turn up before the counts are taken
    // again.
    QVERIFY(runUntilIdle());
    QCOMPARE(closes->count(), 1);
    QCOMPARE(errors->count(), 0);
    QCOMPARE(client->State(), SocketState::Closed);
    QVERIFY_THROWS_EXCEPTION(TolvaneError, client->SendData(QStringLiteral("command1")));
}

void tst_QtTcpClient::peerEndComesAfterAllThatCameBeforeIt_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("reset");
    // Just what the socket takes in itself: the end is then met by the read
    // straight from the kernel, not by the socket.
    QTest::newRow("close after what the socket holds") << qint64(QtTcpClient::noticeSize) << false;
    QTest::newRow("reset after what the socket holds") << qint64(QtTcpClient::noticeSize) << true;
    // Three whole pieces and one byte more, so the data does not end on a piece border.
    QTest::newRow("close after several pieces") << qint64(3 * QtTcpClient::pieceSize + 1) << false;
    QTest::newRow("reset after several pieces") << qint64(3 * QtTcpClient::pieceSize + 1) << true;
}

void tst_QtTcpClient::peerEndComesAfterAllThatCameBeforeIt()
{
    QFETCH(qint64, bytes);
    QFETCH(bool, reset);
    // Keeps the order of the signals, which the counts of the spies cannot show: Close has to be
    // the last entry.
    QStringList events;
    QByteArray drained;
    connect(client.get(), &TcpClient::DataArrival, this, [&] {
        ArrivedData data;
        client->GetData(data);
        drained += data.bytes();
        events.append(QStringLiteral("DataArrival"));
    });
    connect(client.get(), &TcpClient::Closed, this, [&] { events.append(QStringLiteral("Close")); });
    RawPeer raw;
    client->setRemoteHost(QStringLiteral("127.0.0.1"));
    client->setRemotePort(raw.port());
    client->Connect();
    const RawPeer::Handle accepted = raw.acceptWithin(5000);
    QVERIFY(accepted != RawPeer::none);
    // An end before the client has looked is an Error of its own.
    QTRY_COMPARE(client->State(), SocketState::Connected);

    QByteArray sent(qsizetype(bytes), Qt::Uninitialized);
    for (qsizetype i = 0; i < sent.size(); ++i)
        sent[i] = char(i % 251);
    // From a thread of its own for what the kernel cannot hold at once.
    auto sending = std::async(std::launch::async, [&] {
        qint64 done = 0;
        while (done < bytes) {
            // A send may take fewer bytes than it was offered, so the loop goes on from what is
            // done. A failure leaves done short of bytes, which the check on sending.get()
            // reports.
            const auto n = ::send(accepted, sent.constData() + done, int(bytes - done), 0);
            if (n <= 0)
                break;
            done += n;
        }
        // Ended by the same thread after its last send, so the end cannot overtake the data.
        if (reset)
            RawPeer::reset(accepted);
        else
            RawPeer::close(accepted);
        return done;
    });
    // What the kernel holds at once is sent and ended before the client
    // reads any of it.
    if (bytes <= QtTcpClient::noticeSize)
        sending.wait();
    // This wait runs the event loop in which the client reads. With the larger sizes the sender
    // may be stuck until that happens, so waiting for the thread first could block both sides.
    QTRY_COMPARE_WITH_TIMEOUT(closes->count(), 1, 20000);
    QCOMPARE(sending.get(), bytes);
    QVERIFY(runUntilIdle());
    QCOMPARE(closes->count(), 1);
    QCOMPARE(errors->count(), 0);
    QCOMPARE(events.count(QStringLiteral("Close")), 1);
    QCOMPARE(events.last(), QStringLiteral("Close"));
    // A reset may throw away what the peer's kernel had not sent yet.
    if (reset)
        QVERIFY2(sent.startsWith(drained), qPrintable(QString::number(drained.size())));
    else
        QCOMPARE(drained, sent);
    QCOMPARE(client->State(), SocketState::Closed);
}

void tst_QtTcpClient::refusedConnectionIsOneErrorThatLaterSendsExplain()
{
    client->setRemoteHost(QStringLiteral("127.0.0.1"));
    const ClosedPort closed;
    client->setRemotePort(closed.port());
    client->Connect();
    QCOMPARE(errors->count(), 0); // never from inside Connect itself
    QTRY_COMPARE(errors->count(), 1);
    // The second argument of the Error signal is its description. The client has to remember it,
    // because the send below must give the same reason again.
    const QString description = errors->at(0).at(1).toString();
    QVERIFY(!description.isEmpty());
    QVERIFY(runUntilIdle());
    QCOMPARE(errors->count(), 1);
    // A connection that was never made has nothing to close, so it ends in an Error alone.
    QCOMPARE(closes->count(), 0);
    try {
        client->SendData(QStringLiteral("command1"));
        QFAIL("sent over a refused connection");
    } catch (const TolvaneError &error) {
        QVERIFY2(error.description().contains(description), qPrintable(error.description()));
    }
}

void tst_QtTcpClient::closingOrReconnectingOurselvesRaisesNothing()
{
    connectToPeer();
    client->Close();
    QCOMPARE(client->State(), SocketState::Closed);
    client->Close(); // safe in every state
    connectToPeer();
    client->Connect(); // reconnect while connected
    // One connection from each connectToPeer and one from the reconnect. The reconnect gives up a
    // live connection, and that must not count as a Close by the peer.
    QTRY_COMPARE(peer->acceptedCount(), 3);
    QTRY_COMPARE(client->State(), SocketState::Connected);
    QVERIFY(runUntilIdle());
    QCOMPARE(closes->count(), 0);
    QCOMPARE(errors->count(), 0);
}

void tst_QtTcpClient::connectsAgainAfterThePeerClosed()
{
    connectToPeer();
    peer->closeConnection();
    QTRY_COMPARE(closes->count(), 1);
    // Host and port are not set again: they outlast the peer's close.
    client->Connect();
    QTRY_COMPARE(client->State(), SocketState::Connected);
    QTRY_COMPARE(peer->acceptedCount(), 2);
    QTRY_VERIFY(peer->hasConnection());
    client->SendData(QStringLiteral("command3"));
    QTRY_COMPARE(peer->received(), QByteArray("command3"));
}

TOLVANE_TEST_MAIN(tst_QtTcpClient)
#include "tst_QtTcpClient.moc"
