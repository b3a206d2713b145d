// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/web/WebRemote.h"

#include "platform/TolvaneError.h"
#include "receiver/core/Receiver.h"
#include "receiver/web/HttpRequest.h"
#include "receiver/web/PairingCrypto.h"
#include "receiver/web/PhonePairing.h"
#include "receiver/web/QrCode.h"
#include "receiver/web/RemotePage.h"
#include "words/commandTable.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The page tells "pair first" from a network that went by the message before it.
constexpr auto closeUnpaired = QWebSocketProtocol::CloseCodePolicyViolated;

// refuse() writes this text both in the status line and in the body. A status without a case of
// its own still gives a complete line, ending in "Error".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 414:
        return "URI Too Long";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Error";
    }
}

// The URL-safe alphabet without padding: letters, digits, '-' and '_' only, the same characters
// that pagePress() takes for a MAC.
QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Strict: one character outside the alphabet gives an empty array, not the part decoded so far.
// Callers see bad text as a value of the wrong size or as a MAC that does not match.
QByteArray fromBase64(const QByteArray &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding
                                                                  | QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}

// A missing value, or one that is not a string, turns into an empty string here and so into an
// empty array; callers need no type check of their own.
QByteArray fromBase64(const QJsonValue &value)
{
    return fromBase64(value.toString().toLatin1());
}

// Whether text has part at pos.
bool hasAt(QStringView text, qsizetype pos, QLatin1String part)
{
    // The size goes first, because sliced() must not be given a range past the end. A pos beyond
    // the text makes the difference negative and gives false as well.
    return text.size() - pos >= part.size() && text.sliced(pos, part.size()) == part;
}

// Where the run of characters that belong, from pos, ends.
template <typename Belongs> qsizetype runEnd(QStringView text, qsizetype pos, qsizetype most, Belongs belongs)
{
    // Characters after the first "most" are not looked at. A longer run therefore ends early, and
    // the hasAt() that follows finds a run character where it expects the next fixed piece.
    const qsizetype end = std::min(text.size(), pos + most);
    while (pos < end && belongs(text.at(pos).unicode()))
        ++pos;
    return pos;
}

// A press as the page writes it, {"press":"command2","n":17,"mac":"..."}:
// read without a JSON document, as it comes with every tap. Any other
// spelling is left to QJsonDocument, which reads this one the same.
std::optional<WebRemote::SignedWord> pagePress(QStringView text)
{
    // The fixed pieces between the three variable parts, in the page's order and without spaces.
    // One space more or another order of keys gives nullopt, and the JSON route takes the message.
    static const QLatin1String head("{\"press\":\""), counter("\",\"n\":"), mac(",\"mac\":\""), tail("\"}");
    if (!hasAt(text, 0, head) || !text.endsWith(tail))
        return std::nullopt;
    // One to sixteen characters that JSON never escapes, so the raw text is already the string's
    // value. In the example above, head takes 10 characters and the word "command2" ends at 18.
    const qsizetype wordEnd = runEnd(text, head.size(), 16, [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    });
    if (wordEnd == head.size() || !hasAt(text, wordEnd, counter))
        return std::nullopt;
    // In the example the counter piece takes 6 characters, so the digits start at 24 and "17" ends
    // at 26; the MAC's text then starts at 34.
    const qsizetype digits = wordEnd + counter.size();
    // Fifteen digits at most: every such count is a double as it is.
    const qsizetype digitsEnd = runEnd(text, digits, 15, [](char16_t c) { return c >= u'0' && c <= u'9'; });
    // JSON has no numbers with a leading zero, so such text is not read here. A plain 0 also goes
    // on to the JSON route, where signedBy() turns it down as below 1.
    if (digitsEnd == digits || text.at(digits) == u'0' || !hasAt(text, digitsEnd, mac))
        return std::nullopt;
    const qsizetype macStart = digitsEnd + mac.size();
    const qsizetype macEnd = runEnd(text, macStart, text.size(), [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-'
               || c == u'_';
    });
    // The run has to stop exactly where the closing quote and brace begin. A further key, an
    // escape or a padding character in between leaves the message to QJsonDocument.
    if (macEnd + tail.size() != text.size())
        return std::nullopt;
    return WebRemote::SignedWord{text.sliced(head.size(), wordEnd - head.size()).toString(),
                                 static_cast<double>(text.sliced(digits, digitsEnd - digits).toULongLong()),
                                 fromBase64(text.sliced(macStart, macEnd - macStart).toLatin1())};
}

// The general route, for "press" and "console" alike: kind is the key that holds the word. A
// counter that is missing or not a number becomes -1, which signedBy() refuses, so it can't pass
// for a real one.
WebRemote::SignedWord signedWord(const QJsonObject &message, QLatin1String kind)
{
    return WebRemote::SignedWord{message.value(kind).toString(),
                                 message.value(QLatin1String("n")).toDouble(-1),
                                 fromBase64(message.value(QLatin1String("mac")))};
}

} // namespace

// Nothing is listened to until listen() is called. PhonePairing is a QObject and cannot be copied,
// so the caller's object is the one in use here and has to outlive this one.
WebRemote::WebRemote(const QHostAddress &address, quint16 port, const AllowList &allowed,
                     PhonePairing &pairing, Press press, LogLine log, QObject *parent)
    : QObject(parent)
    , listenAddress(address)
    , listenPort(port)
    , allowed(allowed)
    , pairing(pairing)
    , press(std::move(press))
    , log(std::move(log))
    , webSockets(QStringLiteral("tolvane-receiver"), QWebSocketServer::NonSecureMode)
{
    // Both rate limits, for presses and for points, measure time with this clock, so it has to run
    // before the first message comes.
    clock.start();
    webSockets.setHandshakeTimeout(std::chrono::milliseconds(headMilliseconds));
    webSockets.setMaxPendingConnections(maxConnections);
    connect(&server, &QTcpServer::newConnection, this, &WebRemote::server_newConnection);
    connect(&webSockets, &QWebSocketServer::newConnection, this, &WebRemote::webSockets_newConnection);
    connect(&pairing, &PhonePairing::phoneRemoved, this, &WebRemote::pairing_phoneRemoved);
}

// Sockets that are still open are destroyed after this body, when the maps they are listed in are
// going or gone. Cutting their signals first keeps a late "disconnected" or "destroyed" from
// reaching slots that would change those maps.
WebRemote::~WebRemote()
{
    for (auto it = pages.begin(); it != pages.end(); ++it)
        it.key()->disconnect(this);
    for (auto it = open.begin(); it != open.end(); ++it)
        it.key()->disconnect(this);
}

void WebRemote::listen()
{
    listenOrThrow(server, listenAddress, listenPort, QStringLiteral("the browser remote "),
                  QStringLiteral("; choose another with --web, or turn it off with --no-web"));
}

// A server bound to one address gives that one. Bound to any address, it takes the first usable
// IPv4 address, or else the first usable IPv6 one unless it listens on IPv4 only. An IPv6 address
// found first is kept only until an IPv4 one turns up.
QString WebRemote::pageAddress() const
{
    QString host;
    if (!isAnyAddress(server.serverAddress())) {
        host = hostText(server.serverAddress());
    } else {
        // The first address of the network that a phone may come from.
        const bool ipv4Only = server.serverAddress() == QHostAddress(QHostAddress::AnyIPv4);
        for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
            // Loopback leads a phone to itself, and a link-local address does not work without
            // naming an interface. An address outside the allowed ones hints at a network whose
            // phones admit() would turn away.
            if (address.isLoopback() || address.isLinkLocal() || !allowed.allows(address))
                continue;
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                host = hostText(address);
                break;
            }
            if (host.isEmpty() && !ipv4Only)
                host = hostText(address);
        }
        // No network at all: the address stays well formed, though it can be reached from this
        // computer at most.
        if (host.isEmpty())
            host = QStringLiteral("127.0.0.1");
    }
    // The port the server really has, not listenPort: when port 0 is asked for, the system picks
    // one.
    return QStringLiteral("http://%1:%2/").arg(host).arg(server.serverPort());
}

// The secret stands after '#'. Browsers keep that part to themselves and do not send it with the
// request, so it is not in the HTTP traffic.
QString WebRemote::pairingAddress() const
{
    return pageAddress() + QLatin1Char('#') + pairing.secret();
}

// As pairingAddress(), but with the code that pairingText() offers for typing by hand.
QString WebRemote::typingAddress() const
{
    return pageAddress() + QLatin1Char('#') + pairing.code();
}

// Built anew at each call from the secret of that moment. A code drawn earlier does not follow
// when PhonePairing changes its secret.
QrCode WebRemote::pairingCode() const
{
    return QrCode(pairingAddress().toUtf8());
}

QString WebRemote::pairingText(bool asciiOnly) const
{
    // The minutes come from a whole-number division: 120000 milliseconds print as 2, and 90000
    // would print as 1.
    return QStringLiteral(
               "To pair a phone, scan this code with it, or open on it\n  %1\n"
               "or type into its browser\n  %2\n(used once, for %3 minutes at most; a new one is printed "
               "when "
               "a phone that is not paired opens the page)\nOn a shared network, scan the QR code: a typed "
               "code can be worked out by someone who records the network's traffic.\n")
               .arg(pairingAddress(), typingAddress())
               .arg(PhonePairing::renewMilliseconds / 60000)
           + pairingCode().terminalText(asciiOnly);
}

// Tells whether a Host header names this very server: its port, together with "localhost" or an
// address of this machine. A page served under some other name that leads here carries that name
// in Host and is refused. The machine's own network name is refused too, as only "localhost" is
// taken as a name.
bool WebRemote::isOwnHost(const QByteArray &host, const QHostAddress &local) const
{
    QByteArray name = host;
    QByteArray portText;
    const bool bracketed = host.startsWith('[');
    // "[::1]:8080" gives the name "::1" and the port text "8080". The brackets are needed because
    // the address has colons of its own.
    if (bracketed) {
        const qsizetype close = host.indexOf(']');
        if (close < 0)
            return false;
        name = host.mid(1, close - 1);
        const QByteArray rest = host.mid(close + 1);
        // After the bracket there may be nothing or a port; "[::1]x" is no host.
        if (!rest.isEmpty() && !rest.startsWith(':'))
            return false;
        portText = rest.mid(1);
    } else {
        // The first colon splits name and port. An IPv6 address without brackets, "::1", falls
        // apart into an empty name and the port ":1", which is no number and is refused below.
        const qsizetype colon = host.indexOf(':');
        if (colon >= 0) {
            name = host.left(colon);
            portText = host.mid(colon + 1);
        }
    }
    bool ok = true;
    // No port means 80, the default of HTTP, so a bare "localhost" fits only a server on port 80.
    // A leading zero is refused because "08080" would otherwise read as 8080, a second spelling of
    // the same port.
    const uint port = portText.isEmpty() ? 80 : portText.toUInt(&ok);
    if (!ok || port != server.serverPort() || (!portText.isEmpty() && portText.startsWith('0')))
        return false;
    if (name.compare("localhost", Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    // A '%' would bring an interface name along with the address. Any name other than "localhost"
    // fails in setAddress(), as nothing is looked up here.
    if (name.contains('%') || !address.setAddress(QString::fromLatin1(name)))
        return false;
    // Only the plain form: "127.1", "0x7f.1" or "2130706433" could be a
    // name that a page elsewhere made to look like an address.
    if (address.toString().compare(QString::fromLatin1(name), Qt::CaseInsensitive) != 0
        || bracketed != (address.protocol() == QAbstractSocket::IPv6Protocol))
        return false;
    // The address this connection came in on is the usual match, and testing it first spares the
    // list of all interfaces.
    if (address == plainAddress(local))
        return true;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::any_of(own.begin(), own.end(),
                       [&address](const QHostAddress &mine) { return plainAddress(mine) == address; });
}

// Takes in each waiting connection: admit() decides first, so the newcomer is not yet among the
// strangers it counts. Then the socket is entered in the lists that socket_destroyed() clears
// again.
void WebRemote::server_newConnection()
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        const QString peer = peerText(socket->peerAddress(), socket->peerPort());
        if (!admit(socket, peer)) {
            // Dropped without an HTTP answer; it has not been entered anywhere, so there is
            // nothing to clear.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The address is stored in the form admit() and makeRoom() compare with. Strangers are
        // appended, which keeps them in order of arrival; makeRoom() relies on that to find the
        // oldest.
        open.insert(socket, plainAddress(socket->peerAddress()));
        strangers.append(socket);
        waitingForHead.insert(socket);
        // The head and nothing more is buffered until it has been read.
        socket->setReadBufferSize(HttpRequest::maxHeadBytes + 1);
        // When "destroyed" comes, the object is no longer a QTcpSocket, so the lists hold plain
        // QObject pointers and only compare them.
        connect(socket, &QObject::destroyed, this, &WebRemote::socket_destroyed);
        connect(socket, &QTcpSocket::readyRead, this, &WebRemote::socket_readyRead);
        connect(socket, &QTcpSocket::disconnected, this, &WebRemote::socket_disconnected);
        QTimer::singleShot(headMilliseconds, socket, [this, socket]() {
            // The time counts for the head as a whole, so sending it byte by byte gains nothing.
            // The timer belongs to the socket and goes with it, so the pointer is still good here.
            if (waitingForHead.contains(socket))
                socket->abort();
        });
        if (socket->bytesAvailable() > 0)
            socket_readyRead();
    }
}

// False only for an address that is not allowed. At a limit the newcomer still gets in, and an
// older stranger goes instead.
bool WebRemote::admit(QTcpSocket *socket, const QString &peer)
{
    const QHostAddress address = plainAddress(socket->peerAddress());
    if (!allowed.allows(address)) {
        log(peer,
            QStringLiteral("browser remote refused: not in the allowed addresses (%1)").arg(allowed.text()));
        return false;
    }
    // Only connections that have shown no key are counted; known() takes a socket off this list,
    // so paired phones use up no places.
    int fromThere = 0;
    for (QObject *other : std::as_const(strangers))
        fromThere += open.value(other) == address ? 1 : 0;
    const QString key = address.toString();
    // Below both limits again: forgetting the key lets the next overrun be logged.
    if (fromThere < maxConnectionsPerAddress && strangers.size() < maxConnections) {
        limitLogged.remove(key);
        return true;
    }
    // When its own address is full, the newcomer displaces a stranger from that address; otherwise
    // the oldest of all goes. If both limits are reached, the one for the address decides.
    makeRoom(address, fromThere >= maxConnectionsPerAddress);
    // Said once until the address is below the limit again.
    if (!limitLogged.contains(key)) {
        limitLogged.insert(key);
        log(peer, fromThere >= maxConnectionsPerAddress
                      ? QStringLiteral("browser remote: %1 connections from one address that have shown no "
                                       "key is the limit: the oldest is closed for the newest")
                            .arg(maxConnectionsPerAddress)
                      : QStringLiteral("browser remote: %1 connections that have shown no key is the limit: "
                                       "the oldest is closed for the newest")
                            .arg(maxConnections));
    }
    return true;
}

// A stranger that holds a place is let go for one that has just come, so
// that holding connections open keeps nobody out for long.
void WebRemote::makeRoom(const QHostAddress &address, bool fromThere)
{
    // The list is in order of arrival, so the first that fits is the oldest.
    for (qsizetype i = 0; i < strangers.size(); ++i) {
        QObject *oldest = strangers.at(i);
        if (fromThere && open.value(oldest) != address)
            continue;
        // Taken off the lists now, not when the socket closes: several connections may be admitted
        // in one go, and each has to be counted against the true number. Data that still arrives
        // for its head is ignored, as it no longer waits for one.
        strangers.removeAt(i);
        open.remove(oldest);
        waitingForHead.remove(oldest);
        // Its own signals come once this handler has returned.
        if (auto *tcp = qobject_cast<QTcpSocket *>(oldest))
            QMetaObject::invokeMethod(tcp, &QTcpSocket::abort, Qt::QueuedConnection);
        return;
    }
}

void WebRemote::socket_readyRead()
{
    // Runs at each arrival until the head is complete. After that the socket is out of
    // waitingForHead, and whatever else comes in is left alone.
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket || !waitingForHead.contains(socket))
        return;
    // Peeked, not read: a WebSocket's upgrade is read again by Qt's own handshake.
    const QByteArray received = socket->peek(HttpRequest::maxHeadBytes + 1);
    const qsizetype end = HttpRequest::headEnd(received);
    if (end < 0) {
        // One byte more than the limit was asked for, and the read buffer has room for it. So a
        // size above the limit proves the head too long, while exactly maxHeadBytes without an end
        // still waits.
        if (received.size() > HttpRequest::maxHeadBytes)
            refuse(socket, 431,
                   QStringLiteral("a request head over %1 bytes").arg(HttpRequest::maxHeadBytes));
        return;
    }
    // Out of the set before anything is answered: the timer of server_newConnection() no longer
    // cuts the socket off, and no second request is read from it.
    waitingForHead.remove(socket);
    const HttpRequest request(received.left(end));
    // Status 0 stands for a request that could be read; anything else is the status to refuse it
    // with. The empty reason keeps it out of the log.
    if (request.status() != 0) {
        refuse(socket, request.status(), QString());
        return;
    }
    // Tested before the path, so that it holds for the page's files and the WebSocket alike.
    if (!isOwnHost(request.header("host"), socket->localAddress())) {
        refuse(socket, 403, QStringLiteral("a request for another host"));
        return;
    }
    if (request.path() == "/ws")
        upgrade(socket, request);
    else
        answer(socket, request);
}

void WebRemote::answer(QTcpSocket *socket, const HttpRequest &request)
{
    // The head was only peeked at so far. No handshake is going to read it again on this route, so
    // it is taken out of the buffer.
    socket->read(HttpRequest::headEnd(socket->peek(HttpRequest::maxHeadBytes + 1)));
    const std::optional<RemotePage::File> file = RemotePage::file(request.path());
    if (!file) {
        refuse(socket, 404, QString());
        return;
    }
    // It has passed isOwnHost(), so it is "localhost" or an address of this machine, with this
    // server's port. The policy below can thus name the WebSocket's address just as the browser
    // knows it.
    const QByteArray host = request.header("host");
    // The policy lets the page load its own script and style and connect to this server only;
    // "blob:" allows images made from bytes, which is how pictures arrive. "no-store" keeps a
    // browser from showing an old page after the program has changed, and no other page can put
    // this one in a frame.
    QByteArray head = "HTTP/1.1 200 OK\r\n"
                      "Content-Type: "
                      + file->type + "\r\nContent-Length: " + QByteArray::number(file->body.size())
                      + "\r\n"
                        "Cache-Control: no-store\r\n"
                        "X-Content-Type-Options: nosniff\r\n"
                        "Referrer-Policy: no-referrer\r\n"
                        "X-Frame-Options: DENY\r\n"
                        "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; "
                        "img-src 'self' blob:; connect-src ws://"
                      + host
                      + "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'\r\n"
                        "Connection: close\r\n\r\n";
    socket->write(head + file->body);
    // Closes only once everything written has gone out; abort() would throw the answer away. Each
    // connection serves one request, as "Connection: close" says.
    socket->disconnectFromHost();
}

// Answers with a short text and closes. A 431 comes while the socket still waits for its head, so
// it is taken out of the set here too. For 404 the body is "404 Not Found" and a newline, 14
// bytes. An empty reason logs nothing.
void WebRemote::refuse(QTcpSocket *socket, int status, const QString &why)
{
    waitingForHead.remove(socket);
    if (!why.isEmpty())
        log(peerText(socket->peerAddress(), socket->peerPort()),
            QStringLiteral("browser remote refused %1: %2").arg(status).arg(why));
    const QByteArray body = QByteArray::number(status) + ' ' + reasonPhrase(status) + '\n';
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
                  + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size())
                  + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

void WebRemote::upgrade(QTcpSocket *socket, const HttpRequest &request)
{
    // Browsers let any page open a WebSocket to any host but say in Origin where the page came
    // from. Only a page that this server delivered under the same host passes; a missing Origin is
    // an empty text and does not match.
    const QByteArray expected = "http://" + request.header("host");
    if (request.header("origin").compare(expected, Qt::CaseInsensitive) != 0) {
        // The header is the client's own text, so at most 80 bytes of it go into the log.
        refuse(socket, 403,
               QStringLiteral("a WebSocket from a page elsewhere (Origin %1)")
                   .arg(QString::fromLatin1(request.header("origin").left(80))));
        return;
    }
    // What RFC 6455 asks of an upgrade; 13 is the version it defines. A plain request for /ws ends
    // here with a 400.
    if (!request.headerHasToken("upgrade", "websocket") || !request.headerHasToken("connection", "upgrade")
        || request.header("sec-websocket-version") != "13" || request.header("sec-websocket-key").isEmpty()) {
        refuse(socket, 400, QString());
        return;
    }
    // Qt's handshake takes the socket from here on; it stays counted until it goes.
    upgrading.insert(peerText(socket->peerAddress(), socket->peerPort()), socket);
    // The socket's own slots are taken off, since Qt reads from it and deletes it from now on. A
    // QWebSocket does not give out the socket beneath it, so webSockets_newConnection() finds it
    // again in "upgrading" by the peer's address and port.
    disconnect(socket, &QTcpSocket::readyRead, this, &WebRemote::socket_readyRead);
    disconnect(socket, &QTcpSocket::disconnected, this, &WebRemote::socket_disconnected);
    connect(socket, &QTcpSocket::disconnected, this, &WebRemote::upgraded_disconnected);
    // Before Qt's own reading, so that each frame is looked at before it is taken.
    connect(socket, &QTcpSocket::readyRead, this, &WebRemote::upgraded_readyRead);
    // If the handshake succeeds, the connection comes back through webSockets_newConnection(). If
    // it fails, upgraded_disconnected() clears what was noted.
    webSockets.handleConnection(socket);
}

void WebRemote::socket_disconnected()
{
    // For plain HTTP connections only. Deletion waits for the event loop because this runs inside
    // the socket's own signal; "destroyed" then clears the lists.
    if (auto *socket = qobject_cast<QTcpSocket *>(sender()))
        socket->deleteLater();
}

// A client's frames must be masked (RFC 6455, 5.1), and Qt's WebSocket
// does not check it: whatever is unmasked closes the connection.
void WebRemote::upgraded_readyRead()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    const auto found = frames.find(socket);
    // No entry means nothing to look at: the handshake is not finished, or the watch was given up.
    if (found == frames.end())
        return;
    FrameWatch &watch = *found;
    const QByteArray bytes = socket->peek(socket->bytesAvailable());
    // Positions count the bytes of the connection, not of the buffer: "start" is the first byte
    // still buffered, "next" the head of the next frame, and peekEnd the end of what was seen,
    // kept for upgraded_readDone().
    watch.peekEnd = watch.start + bytes.size();
    // A frame's first two bytes must both be there. When "next" lies beyond peekEnd, the rest of a
    // frame is still on its way, and the loop goes on at a later arrival.
    while (watch.next >= watch.start && watch.next + 2 <= watch.peekEnd) {
        const qsizetype at = watch.next - watch.start;
        const auto second = static_cast<quint8>(bytes.at(at + 1));
        // The top bit of the second byte says that the frame is masked.
        if ((second & 0x80) == 0) {
            // Erased before abort(), whose "disconnected" leads to socket_destroyed() and so to
            // this same map. "watch" must not be used after this.
            frames.erase(found);
            log(peerText(socket->peerAddress(), socket->peerPort()),
                QStringLiteral("browser remote: closed, a frame that was not masked"));
            socket->abort();
            return;
        }
        // The other seven bits are the length up to 125; 126 means that two more bytes hold it,
        // and 127 that eight do. A second byte of 0x85 is a masked frame with 5 bytes of content.
        qint64 length = second & 0x7f;
        qsizetype head = 2;
        if (length >= 126) {
            head = length == 126 ? 4 : 10;
            // The length has not arrived in full. "next" stays where it is, so the same head is
            // read again with more bytes.
            if (at + head > bytes.size())
                break;
            length = 0;
            // Highest byte first: 0x01 and 0x00 give 256.
            for (qsizetype i = 2; i < head; ++i)
                length = (length << 8) | static_cast<quint8>(bytes.at(at + i));
            // Qt closes a frame this long itself; only its end need not be found.
            if (length > maxMessageBytes) {
                frames.erase(found);
                return;
            }
        }
        // The 4 is the masking key between head and content. The frame with 5 bytes moves "next"
        // on by 2 + 4 + 5 = 11, the one with 256 by 4 + 4 + 256 = 264.
        watch.next += head + 4 + length;
    }
}

void WebRemote::upgraded_readDone()
{
    // Runs after Qt has read, as it was connected later. With 30 bytes seen from position 0 and 10
    // of them left in the buffer, "start" becomes 20.
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    const auto found = frames.find(socket);
    if (found != frames.end())
        found->start = found->peekEnd - socket->bytesAvailable();
}

void WebRemote::upgraded_disconnected()
{
    // Clears the records as soon as the connection ends, without waiting for Qt to delete the
    // socket. The call that "destroyed" makes later finds nothing left to remove.
    socket_destroyed(sender());
}

void WebRemote::socket_destroyed(QObject *socket)
{
    // May run twice for one socket, and the second time with an object that is almost gone: the
    // pointer is compared and never followed.
    waitingForHead.remove(socket);
    open.remove(socket);
    strangers.removeOne(socket);
    knownSockets.remove(socket);
    frames.remove(socket);
    // Keyed by peer, so the socket has to be searched for by value. An entry is left here only
    // when the handshake did not get as far as webSockets_newConnection().
    for (auto it = upgrading.begin(); it != upgrading.end();) {
        if (it.value() == socket)
            it = upgrading.erase(it);
        else
            ++it;
    }
}

void WebRemote::webSockets_newConnection()
{
    while (QWebSocket *socket = webSockets.nextPendingConnection()) {
        // Owned here from now on: page_disconnected() deletes it, or this object does at its own
        // end.
        socket->setParent(this);
        socket->setMaxAllowedIncomingFrameSize(maxMessageBytes);
        socket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
        const QString peer = peerText(socket->peerAddress(), socket->peerPort());
        Page page;
        page.peer = peer;
        page.address = plainAddress(socket->peerAddress());
        // Null if the peer is not found. Such a page works, but its frames are not watched and
        // known() does not count it.
        page.tcp = upgrading.take(peer);
        if (auto *tcp = qobject_cast<QTcpSocket *>(page.tcp)) {
            // After Qt's own reading: what it left is where the next look starts.
            frames.insert(tcp, FrameWatch{});
            connect(tcp, &QTcpSocket::readyRead, this, &WebRemote::upgraded_readDone);
        }
        // Pairing, greeting and each signed word are checked against this value. That is why the
        // counter of presses can start afresh with each page.
        page.challenge = PairingCrypto::randomBytes(PairingCrypto::challengeBytes);
        pages.insert(socket, page);
        connect(socket, &QWebSocket::textMessageReceived, this, &WebRemote::page_textMessageReceived);
        connect(socket, &QWebSocket::binaryMessageReceived, this, &WebRemote::page_binaryMessageReceived);
        connect(socket, &QWebSocket::disconnected, this, &WebRemote::page_disconnected);
        // A page that says nothing is gone soon.
        QTimer::singleShot(helloMilliseconds, socket, [this, socket]() {
            // Looked up again, because a page can have left the map while its socket still waits
            // for deletion. An empty phoneId means that neither pairing nor greeting has succeeded
            // in that time.
            const auto found = pages.constFind(socket);
            if (found != pages.cend() && found->phoneId.isEmpty())
                unpaired(socket, QStringLiteral("silent"));
        });
        // Fresh for each connection: nothing recorded from another answers it.
        socket->sendTextMessage(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("challenge"), base64(page.challenge)}})
                .toJson(QJsonDocument::Compact)));
        emit pagesChanged();
    }
}

void WebRemote::page_textMessageReceived(const QString &text)
{
    // Every text message of a page comes through here. A page has to pair or greet with its key
    // first, which sets its phoneId; presses and console words count only after that.
    auto *socket = qobject_cast<QWebSocket *>(sender());
    const auto found = pages.find(socket);
    if (found == pages.end())
        return;
    Page &page = *found;
    // The quick reading goes first. What it declines is parsed as JSON below and has the same
    // outcome.
    if (const std::optional<SignedWord> press = pagePress(text)) {
        if (page.phoneId.isEmpty())
            unpaired(socket, QStringLiteral("not-paired"));
        else
            pressFrom(socket, page, *press);
        return;
    }
    // Text that is not JSON, or not an object, gives an empty object. It fits none of the branches
    // and ends at the close below.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    if (message.contains(QLatin1String("press"))) {
        if (page.phoneId.isEmpty())
            unpaired(socket, QStringLiteral("not-paired"));
        else
            pressFrom(socket, page, signedWord(message, QLatin1String("press")));
        return;
    }
    if (message.contains(QLatin1String("console"))) {
        if (page.phoneId.isEmpty())
            unpaired(socket, QStringLiteral("not-paired"));
        else
            consoleFrom(socket, page, signedWord(message, QLatin1String("console")));
        return;
    }
    // Pairing and greeting are taken only from a page that has done neither. A second attempt on
    // the same connection is a message it does not take.
    if (page.phoneId.isEmpty()) {
        if (message.value(QLatin1String("pair")).isObject()) {
            pairFrom(socket, page, message);
            return;
        }
        if (message.value(QLatin1String("hello")).isObject()) {
            hello(socket, page, message);
            return;
        }
        if (message.contains(QLatin1String("token"))) {
            // A page from before the device keys: its token may have been seen.
            log(page.peer, QStringLiteral("browser remote: a phone paired by an earlier version: asked to "
                                          "pair again"));
            unpaired(socket, QStringLiteral("pair-again"));
            return;
        }
        // The phone has no key yet. The signal lets the rest of the program offer a pairing code,
        // and the page learns why it is being closed.
        if (message.value(QLatin1String("ask")).toString() == QLatin1String("pair")) {
            emit pairingWanted();
            unpaired(socket, QStringLiteral("no-key"));
            return;
        }
    }
    log(page.peer, QStringLiteral("browser remote: closed, a message it does not take"));
    socket->close(QWebSocketProtocol::CloseCodeProtocolError);
}

void WebRemote::page_binaryMessageReceived(const QByteArray &)
{
    auto *socket = qobject_cast<QWebSocket *>(sender());
    // Pages send text only; binary messages go the other way, with the pictures.
    socket->close(QWebSocketProtocol::CloseCodeDatatypeNotSupported);
}

void WebRemote::pairFrom(QWebSocket *socket, Page &page, const QJsonObject &message)
{
    const QJsonObject pair = message.value(QLatin1String("pair")).toObject();
    const QByteArray nonce = fromBase64(pair.value(QLatin1String("nonce")));
    const QByteArray proof = fromBase64(pair.value(QLatin1String("proof")));
    // Fields that are missing or cannot be decoded are empty by now, so the two sizes catch them
    // as well. Such a message does not reach PhonePairing and so does not count as a try.
    if (nonce.size() != PairingCrypto::nonceBytes || proof.size() != PairingCrypto::macBytes) {
        log(page.peer, QStringLiteral("browser remote: closed, a message it does not take"));
        socket->close(QWebSocketProtocol::CloseCodeProtocolError);
        return;
    }
    // The proof is judged together with the challenge of this connection, so one made for another
    // connection does not fit.
    const PhonePairing::Result result = pairing.pair(page.address, page.challenge, nonce, proof,
                                                     message.value(QLatin1String("name")).toString());
    switch (result.outcome) {
    case PhonePairing::Outcome::Wait:
        log(page.peer, QStringLiteral("browser remote: a pairing code before its wait was over: not tried"));
        unpaired(socket, QStringLiteral("wait"), result.waitMilliseconds);
        return;
    case PhonePairing::Outcome::Wrong:
        log(page.peer, QStringLiteral("browser remote: a wrong or used pairing code"));
        unpaired(socket, QStringLiteral("wrong-code"));
        return;
    case PhonePairing::Outcome::CannotKeep:
        log(page.peer, QStringLiteral("browser remote: cannot pair: %1").arg(result.problem));
        unpaired(socket, QStringLiteral("cannot-keep"));
        return;
    case PhonePairing::Outcome::Paired:
        break;
    }
    // From here on the page counts as paired, and its words are checked with this key. The name
    // has to be set before the log line and the answer use it.
    page.phoneId = result.phone.id;
    page.key = result.phone.key;
    page.name = result.phone.name;
    known(page);
    log(page.peer, QStringLiteral("paired the phone \"%1\"").arg(page.name));
    // Only the id and the name go back; the key is not put on the network.
    socket->sendTextMessage(QString::fromUtf8(
        QJsonDocument(
            QJsonObject{{QStringLiteral("paired"), QJsonObject{{QStringLiteral("id"), page.phoneId},
                                                               {QStringLiteral("name"), page.name}}}})
            .toJson(QJsonDocument::Compact)));
    emit pagesChanged();
}

void WebRemote::hello(QWebSocket *socket, Page &page, const QJsonObject &message)
{
    const QJsonObject hello = message.value(QLatin1String("hello")).toObject();
    const std::optional<PairedPhone> phone = pairing.phoneOf(hello.value(QLatin1String("id")).toString());
    const QByteArray mac = fromBase64(hello.value(QLatin1String("mac")));
    // The phone is tested first, as its key is needed for the MAC. The page hears "unknown-key" in
    // both cases; only the log tells them apart.
    if (!phone || !PairingCrypto::same(mac, PairingCrypto::helloMac(phone->key, page.challenge))) {
        log(page.peer, phone ? QStringLiteral("browser remote: a page with a wrong device key")
                             : QStringLiteral("browser remote: a page of a phone not paired here"));
        unpaired(socket, QStringLiteral("unknown-key"));
        return;
    }
    // The same state that pairFrom() sets, so later messages need not know which way the page came
    // in.
    page.phoneId = phone->id;
    page.key = phone->key;
    page.name = phone->name;
    known(page);
    log(page.peer, QStringLiteral("the phone \"%1\" connected").arg(page.name));
    socket->sendTextMessage(QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("ready"), page.name}}).toJson(QJsonDocument::Compact)));
    pairing.markUsed(page.phoneId);
    emit pagesChanged();
}

// It has shown its key: it no longer waits in the strangers' line.
void WebRemote::known(Page &page)
{
    if (!page.tcp)
        return;
    // Frees a place among the strangers at once, so admit() counts one fewer.
    strangers.removeOne(page.tcp);
    knownSockets.insert(page.tcp);
    // The newcomer is already in the set, so a size above the limit means that this page is one
    // too many. Here the newest goes and the older pages stay, the reverse of makeRoom(). The
    // abort is queued because a handler of this very socket is still running.
    if (knownSockets.size() > maxKnownConnections) {
        log(page.peer,
            QStringLiteral("browser remote: %1 pages of paired phones at once is the limit: closed")
                .arg(maxKnownConnections));
        if (auto *tcp = qobject_cast<QTcpSocket *>(page.tcp))
            QMetaObject::invokeMethod(tcp, &QTcpSocket::abort, Qt::QueuedConnection);
    }
}

void WebRemote::pressFrom(QWebSocket *socket, Page &page, const SignedWord &signedPress)
{
    // The row in the command table is what the press callback gets, so a word that is not in the
    // table goes no further.
    std::size_t row = 0;
    while (row < commandTable.size() && signedPress.word != QLatin1String(commandTable[row].word))
        ++row;
    if (row == commandTable.size()) {
        log(page.peer, QStringLiteral("browser remote: closed, a press of no button"));
        socket->close(QWebSocketProtocol::CloseCodeProtocolError);
        return;
    }
    // The order matters: a press that is not properly signed uses up none of the phone's
    // allowance. One that is over the rate has already moved the counter on, so it cannot be sent
    // again later.
    if (!signedBy(socket, page, signedPress, QStringLiteral("a press")) || !withinPressRate(page))
        return;
    press(page.peer + QStringLiteral(" \"") + page.name + QLatin1Char('"'), row);
}

// Each word from a paired page carries the next counter and a MAC made
// with the phone's key over both: a listener can neither make one nor play
// one again.
bool WebRemote::signedBy(QWebSocket *socket, Page &page, const SignedWord &signedWord, const QString &what)
{
    const double n = signedWord.n;
    // The upper bound is 2^53 - 1, up to which a double holds every whole number exactly. Written
    // with "!", the test also turns down a value that is not a number; 17.5 fails because its
    // floor is 17.
    if (!(n >= 1 && n <= 9007199254740991.0) || n != std::floor(n)) {
        log(page.peer, QStringLiteral("browser remote: closed, %1 without its counter").arg(what));
        socket->close(QWebSocketProtocol::CloseCodeProtocolError);
        return false;
    }
    const auto counter = static_cast<quint64>(n);
    // The MAC comes before the counter: a word made without the key must not move page.counter, or
    // one huge number would shut out all the real ones after it.
    if (!PairingCrypto::same(signedWord.mac, PairingCrypto::pressMac(page.key, page.challenge, counter,
                                                                     signedWord.word.toLatin1()))) {
        // The connection stays open, so without this flag each further word would add a line to
        // the log.
        if (!page.wrongMacLogged)
            log(page.peer, QStringLiteral("browser remote: %1 with a wrong MAC: nothing done (said once "
                                          "for this connection)")
                               .arg(what));
        page.wrongMacLogged = true;
        return false;
    }
    // The counter has to grow but may skip: after 17, a 19 is taken, and an 18 that comes later
    // does nothing.
    if (counter <= page.counter) {
        if (!page.replayLogged)
            log(page.peer, QStringLiteral("browser remote: %1 replayed or out of order: nothing done (said "
                                          "once for this connection)")
                               .arg(what));
        page.replayLogged = true;
        return false;
    }
    // Set only once both checks have passed. Presses and console words share this one counter.
    page.counter = counter;
    return true;
}

// "point:0.2500,0.7500", "lift", "visible" or "hidden", signed as a press.
void WebRemote::consoleFrom(QWebSocket *socket, Page &page, const SignedWord &signedWord)
{
    static const QRegularExpression pointWord(QStringLiteral(
        "^point:((?:0(?:\\.\\d{1,6})?)|(?:1(?:\\.0{1,6})?)),((?:0(?:\\.\\d{1,6})?)|(?:1(?:\\.0{1,6})?))$"));
    const QString &word = signedWord.word;
    const QRegularExpressionMatch point = pointWord.match(word);
    if (!point.hasMatch() && word != QLatin1String("lift") && word != QLatin1String("visible")
        && word != QLatin1String("hidden")) {
        log(page.peer, QStringLiteral("browser remote: closed, a console message it does not take"));
        socket->close(QWebSocketProtocol::CloseCodeProtocolError);
        return;
    }
    // Checked even for words that change nothing, so that the counter keeps moving with the page.
    if (!signedBy(socket, page, signedWord, QStringLiteral("a pointer or picture message")))
        return;
    // Points over the rate are dropped without a word. "lift" has no such limit, so the end of a
    // touch always gets through.
    if (point.hasMatch()) {
        if (withinPointRate(page))
            emit pointed(QPointF(point.captured(1).toDouble(), point.captured(2).toDouble()));
    } else if (word == QLatin1String("lift")) {
        emit lifted();
    } else if (page.looking != (word == QLatin1String("visible"))) {
        // Reached only when the state changes: a second "visible" in a row neither sends the
        // picture again nor emits the signal.
        page.looking = !page.looking;
        // A page that comes to the front gets the last picture at once and need not wait for the
        // next.
        if (page.looking)
            showScreenTo(socket);
        emit lookingChanged(pagesLooking());
    }
}

// A finger moves a dot at most a frame at a time: more is not a finger.
bool WebRemote::withinPointRate(Page &page)
{
    const qint64 now = clock.elapsed();
    // A new second begins with the first point that comes 1000 milliseconds or more after the last
    // one began, not at fixed times.
    if (now - page.pointSecond >= 1000) {
        page.pointSecond = now;
        page.points = 0;
    }
    // Points that are turned down are counted too. The one numbered pointsPerSecond still passes;
    // those after it do not until a new second begins.
    return ++page.points <= pointsPerSecond;
}

int WebRemote::pagesLooking() const
{
    // A removed phone's page stays in the map, without its phoneId, until its socket has closed;
    // it must not count as looking.
    return int(std::count_if(pages.cbegin(), pages.cend(),
                             [](const Page &page) { return page.looking && !page.phoneId.isEmpty(); }));
}

void WebRemote::setScreenShown(bool on)
{
    // Set by the first call, whether the screen is on or off: from then on pages hear "off" where
    // they heard "none" before.
    consoleOpen = true;
    screenShown = on;
    // Without this, a page that looks after the screen is shown again would get a picture from
    // before.
    if (!on)
        picture = ScreenPictureMessage{};
    for (auto page = pages.begin(); page != pages.end(); ++page)
        if (page->looking && !page->phoneId.isEmpty())
            showScreenTo(page.key());
}

void WebRemote::sendPicture(const QByteArray &jpeg, const QString &description, QSize size, quint64 number)
{
    // A picture that was still under way when the screen was turned off is not kept.
    if (!screenShown)
        return;
    // Kept even when no page is looking, as consoleFrom() shows it to the next one that does.
    picture = ScreenPictureMessage{jpeg, description, size, number};
    for (auto page = pages.begin(); page != pages.end(); ++page)
        if (page->looking && !page->phoneId.isEmpty())
            showScreenTo(page.key());
}

// What a paired page in front is to show: the last picture, or that the
// screen is not shown and how to show it. A phone still taking in the
// pictures before is skipped: the next one brings it up to date.
void WebRemote::showScreenTo(QWebSocket *socket)
{
    if (!screenShown) {
        // Without a display, there is no screen to show nor a dot to point with.
        socket->sendTextMessage(consoleOpen ? QStringLiteral("{\"screen\":\"off\"}")
                                            : QStringLiteral("{\"screen\":\"none\"}"));
        return;
    }
    // The picture is empty between the screen being turned on and the first one coming in; until
    // then there is nothing to send.
    if (picture.jpeg.isEmpty() || socket->bytesToWrite() > maxPictureBacklog)
        return;
    // JSON numbers are read as doubles, hence the cast; the number stays exact up to 2^53.
    const QJsonObject about{{QStringLiteral("n"), static_cast<double>(picture.number)},
                            {QStringLiteral("alt"), picture.description},
                            {QStringLiteral("w"), picture.size.width()},
                            {QStringLiteral("h"), picture.size.height()}};
    socket->sendTextMessage(QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("picture"), about}}).toJson(QJsonDocument::Compact)));
    // Right after its description: a WebSocket keeps messages in order, so the page can tell which
    // text belongs to these bytes.
    socket->sendBinaryMessage(picture.jpeg);
}

// The same limit as a remote's words, said at most once a second.
bool WebRemote::withinPressRate(const Page &page)
{
    // Kept by phone, not by page: several pages of one phone share a single allowance, and a new
    // connection does not bring a fresh one.
    PressLimit &limit = pressLimits[page.phoneId];
    const qint64 now = clock.elapsed();
    if (limit.limit.take(now))
        return true;
    limit.limit.takeDropped();
    // A negative loggedAt means that nothing has been logged yet. After a line at 5000
    // milliseconds, the next can come at 6000 at the earliest.
    if (limit.loggedAt < 0 || now - limit.loggedAt >= 1000) {
        limit.loggedAt = now;
        log(page.peer, QStringLiteral("the phone \"%1\" pressed more than %2 times in a second: the presses "
                                      "over that do nothing")
                           .arg(page.name)
                           .arg(pressesPerSecond));
    }
    return false;
}

// Tells the page why and then closes. The wait is rounded up to whole seconds, so that the page
// does not try too early: 1500 milliseconds become 2, and 2000 stay 2.
void WebRemote::unpaired(QWebSocket *socket, const QString &reason, qint64 waitMilliseconds)
{
    QJsonObject message{{QStringLiteral("unpaired"), reason}};
    if (waitMilliseconds > 0)
        message.insert(QStringLiteral("wait"), static_cast<int>((waitMilliseconds + 999) / 1000));
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    socket->close(closeUnpaired);
}

void WebRemote::pairing_phoneRemoved(const QString &id)
{
    // A phone may have several pages open, so the loop goes on after the first match.
    for (auto it = pages.begin(); it != pages.end(); ++it) {
        if (it->phoneId != id)
            continue;
        log(it->peer, QStringLiteral("the phone \"%1\" was removed: cut off").arg(it->name));
        // Cleared before closing: a press that still arrives is then answered as coming from a
        // page that is not paired, and no picture goes out to it.
        it->phoneId.clear();
        it->key.clear();
        it.key()->sendTextMessage(QStringLiteral("{\"unpaired\":\"removed\"}"));
        it.key()->close(closeUnpaired);
    }
    // The id is no longer in use, so its limit would only take up room.
    pressLimits.remove(id);
}

void WebRemote::page_disconnected()
{
    auto *socket = qobject_cast<QWebSocket *>(sender());
    const auto found = pages.find(socket);
    // Read before the erase, after which "found" is no longer valid.
    const bool wasLooking = found != pages.end() && found->looking;
    if (found != pages.end()) {
        pages.erase(found);
        emit pagesChanged();
    }
    // Emitted after the page has left the map, so that pagesLooking() counts without it.
    if (wasLooking)
        emit lookingChanged(pagesLooking());
    // Deletion waits for the event loop, as this runs inside the socket's own signal.
    socket->deleteLater();
}
