// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/web/WebRemote.h"

#include "platform/TolvaneError.h"
#include "receiver/web/HttpRequest.h"
#include "receiver/web/PhonePairing.h"
#include "receiver/web/QrCode.h"
#include "receiver/core/Receiver.h"
#include "receiver/web/RemotePage.h"
#include "words/commandTable.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

namespace {

// The page tells "pair first" from a network that went by the message before it.
constexpr auto closeUnpaired = QWebSocketProtocol::CloseCodePolicyViolated;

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

} // namespace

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
    clock.start();
    webSockets.setHandshakeTimeout(std::chrono::milliseconds(headMilliseconds));
    webSockets.setMaxPendingConnections(maxConnections);
    connect(&server, &QTcpServer::newConnection, this, &WebRemote::server_newConnection);
    connect(&webSockets, &QWebSocketServer::newConnection, this, &WebRemote::webSockets_newConnection);
    connect(&pairing, &PhonePairing::phoneRemoved, this, &WebRemote::pairing_phoneRemoved);
}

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

QString WebRemote::pageAddress() const
{
    QString host;
    if (!isAnyAddress(server.serverAddress())) {
        host = hostText(server.serverAddress());
    } else {
        // The first address of the network that a phone may come from.
        const bool ipv4Only = server.serverAddress() == QHostAddress(QHostAddress::AnyIPv4);
        for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
            if (address.isLoopback() || address.isLinkLocal() || !allowed.allows(address))
                continue;
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                host = hostText(address);
                break;
            }
            if (host.isEmpty() && !ipv4Only)
                host = hostText(address);
        }
        if (host.isEmpty())
            host = QStringLiteral("127.0.0.1");
    }
    return QStringLiteral("http://%1:%2/").arg(host).arg(server.serverPort());
}

QString WebRemote::pairingAddress() const
{
    return pageAddress() + QLatin1Char('#') + pairing.secret();
}

QString WebRemote::typingAddress() const
{
    return pageAddress() + QLatin1Char('#') + pairing.code();
}

QrCode WebRemote::pairingCode() const
{
    return QrCode(pairingAddress().toUtf8());
}

QString WebRemote::pairingText(bool asciiOnly) const
{
    return QStringLiteral("To pair a phone, scan this code with it, or open on it\n  %1\n"
                          "or type into its browser\n  %2\n(used once; a new one comes in %3 minutes)\n")
               .arg(pairingAddress(), typingAddress())
               .arg(PhonePairing::renewMilliseconds / 60000)
           + pairingCode().terminalText(asciiOnly);
}

bool WebRemote::isOwnHost(const QByteArray &host) const
{
    QByteArray name = host;
    QByteArray portText;
    if (host.startsWith('[')) {
        const qsizetype close = host.indexOf(']');
        if (close < 0)
            return false;
        name = host.mid(1, close - 1);
        const QByteArray rest = host.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(':'))
            return false;
        portText = rest.mid(1);
    } else {
        const qsizetype colon = host.indexOf(':');
        if (colon >= 0) {
            name = host.left(colon);
            portText = host.mid(colon + 1);
        }
    }
    bool ok = true;
    const uint port = portText.isEmpty() ? 80 : portText.toUInt(&ok);
    if (!ok || port != server.serverPort())
        return false;
    if (name.compare("localhost", Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    // Only the plain forms of an address: no "0x7f.1" that a name could look like.
    if (!address.setAddress(QString::fromLatin1(name)) || name.contains('%'))
        return false;
    return host.startsWith('[') == (address.protocol() == QAbstractSocket::IPv6Protocol);
}

void WebRemote::server_newConnection()
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        const QString peer = peerText(socket->peerAddress(), socket->peerPort());
        if (!admit(socket, peer)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        open.insert(socket, plainAddress(socket->peerAddress()));
        waitingForHead.insert(socket);
        // The head and nothing more is buffered until it has been read.
        socket->setReadBufferSize(HttpRequest::maxHeadBytes + 1);
        connect(socket, &QObject::destroyed, this, &WebRemote::socket_destroyed);
        connect(socket, &QTcpSocket::readyRead, this, &WebRemote::socket_readyRead);
        connect(socket, &QTcpSocket::disconnected, this, &WebRemote::socket_disconnected);
        QTimer::singleShot(headMilliseconds, socket, [this, socket]() {
            if (waitingForHead.contains(socket))
                socket->abort();
        });
        if (socket->bytesAvailable() > 0)
            socket_readyRead();
    }
}

bool WebRemote::admit(QTcpSocket *socket, const QString &peer)
{
    const QHostAddress address = plainAddress(socket->peerAddress());
    if (!allowed.allows(address)) {
        log(peer,
            QStringLiteral("browser remote refused: not in the allowed addresses (%1)").arg(allowed.text()));
        return false;
    }
    int fromThere = 0;
    for (const QHostAddress &other : std::as_const(open))
        fromThere += other == address ? 1 : 0;
    const QString key = address.toString();
    if (fromThere < maxConnectionsPerAddress && open.size() < maxConnections) {
        limitLogged.remove(key);
        return true;
    }
    // Said once until the address is below the limit again.
    if (!limitLogged.contains(key)) {
        limitLogged.insert(key);
        log(peer, fromThere >= maxConnectionsPerAddress
                      ? QStringLiteral("browser remote refused: %1 connections from one address at once is "
                                       "the limit")
                            .arg(maxConnectionsPerAddress)
                      : QStringLiteral("browser remote refused: %1 connections at once is the limit")
                            .arg(maxConnections));
    }
    return false;
}

void WebRemote::socket_readyRead()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket || !waitingForHead.contains(socket))
        return;
    // Peeked, not read: a WebSocket's upgrade is read again by Qt's own handshake.
    const QByteArray received = socket->peek(HttpRequest::maxHeadBytes + 1);
    const qsizetype end = HttpRequest::headEnd(received);
    if (end < 0) {
        if (received.size() > HttpRequest::maxHeadBytes)
            refuse(socket, 431,
                   QStringLiteral("a request head over %1 bytes").arg(HttpRequest::maxHeadBytes));
        return;
    }
    waitingForHead.remove(socket);
    const HttpRequest request(received.left(end));
    if (request.status() != 0) {
        refuse(socket, request.status(), QString());
        return;
    }
    if (!isOwnHost(request.header("host"))) {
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
    socket->read(HttpRequest::headEnd(socket->peek(HttpRequest::maxHeadBytes + 1)));
    const std::optional<RemotePage::File> file = RemotePage::file(request.path());
    if (!file) {
        refuse(socket, 404, QString());
        return;
    }
    const QByteArray host = request.header("host");
    QByteArray head = "HTTP/1.1 200 OK\r\n"
                      "Content-Type: "
                      + file->type + "\r\nContent-Length: " + QByteArray::number(file->body.size())
                      + "\r\n"
                        "Cache-Control: no-store\r\n"
                        "X-Content-Type-Options: nosniff\r\n"
                        "Referrer-Policy: no-referrer\r\n"
                        "X-Frame-Options: DENY\r\n"
                        "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; "
                        "img-src 'self'; connect-src ws://"
                      + host
                      + "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'\r\n"
                        "Connection: close\r\n\r\n";
    socket->write(head + file->body);
    socket->disconnectFromHost();
}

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
    const QByteArray expected = "http://" + request.header("host");
    if (request.header("origin").compare(expected, Qt::CaseInsensitive) != 0) {
        refuse(socket, 403,
               QStringLiteral("a WebSocket from a page elsewhere (Origin %1)")
                   .arg(QString::fromLatin1(request.header("origin").left(80))));
        return;
    }
    if (!request.headerHasToken("upgrade", "websocket") || !request.headerHasToken("connection", "upgrade")
        || request.header("sec-websocket-version") != "13" || request.header("sec-websocket-key").isEmpty()) {
        refuse(socket, 400, QString());
        return;
    }
    // Qt's handshake takes the socket from here on; it stays counted until it goes.
    disconnect(socket, &QTcpSocket::readyRead, this, &WebRemote::socket_readyRead);
    disconnect(socket, &QTcpSocket::disconnected, this, &WebRemote::socket_disconnected);
    connect(socket, &QTcpSocket::disconnected, this, &WebRemote::upgraded_disconnected);
    webSockets.handleConnection(socket);
}

void WebRemote::socket_disconnected()
{
    if (auto *socket = qobject_cast<QTcpSocket *>(sender()))
        socket->deleteLater();
}

void WebRemote::upgraded_disconnected()
{
    waitingForHead.remove(sender());
    open.remove(sender());
}

void WebRemote::socket_destroyed(QObject *socket)
{
    waitingForHead.remove(socket);
    open.remove(socket);
}

void WebRemote::webSockets_newConnection()
{
    while (QWebSocket *socket = webSockets.nextPendingConnection()) {
        socket->setParent(this);
        socket->setMaxAllowedIncomingFrameSize(maxMessageBytes);
        socket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
        pages.insert(socket, Page{peerText(socket->peerAddress(), socket->peerPort()), QString(), QString()});
        connect(socket, &QWebSocket::textMessageReceived, this, &WebRemote::page_textMessageReceived);
        connect(socket, &QWebSocket::binaryMessageReceived, this, &WebRemote::page_binaryMessageReceived);
        connect(socket, &QWebSocket::disconnected, this, &WebRemote::page_disconnected);
        // A page that says nothing is gone soon.
        QTimer::singleShot(helloMilliseconds, socket, [this, socket]() {
            const auto page = pages.constFind(socket);
            if (page != pages.cend() && page->phoneId.isEmpty())
                unpaired(socket, QStringLiteral("silent"));
        });
        emit pagesChanged();
    }
}

void WebRemote::page_textMessageReceived(const QString &text)
{
    auto *socket = qobject_cast<QWebSocket *>(sender());
    const auto found = pages.find(socket);
    if (found == pages.end())
        return;
    Page &page = *found;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject message = document.object();
    if (message.contains(QLatin1String("press"))) {
        if (page.phoneId.isEmpty())
            unpaired(socket, QStringLiteral("not-paired"));
        else
            pressFrom(socket, page, message.value(QLatin1String("press")).toString());
        return;
    }
    if (page.phoneId.isEmpty()
        && (message.contains(QLatin1String("pair")) || message.contains(QLatin1String("token")))) {
        hello(socket, page, message);
        return;
    }
    log(page.peer, QStringLiteral("browser remote: closed, a message it does not take"));
    socket->close(QWebSocketProtocol::CloseCodeProtocolError);
}

void WebRemote::page_binaryMessageReceived(const QByteArray &)
{
    auto *socket = qobject_cast<QWebSocket *>(sender());
    socket->close(QWebSocketProtocol::CloseCodeDatatypeNotSupported);
}

void WebRemote::hello(QWebSocket *socket, Page &page, const QJsonObject &message)
{
    const QString name = PhonePairing::cleanName(message.value(QLatin1String("name")).toString());
    if (message.contains(QLatin1String("pair"))) {
        std::optional<QString> token;
        try {
            token = pairing.trade(message.value(QLatin1String("pair")).toString(), name);
        } catch (const TolvaneError &error) {
            log(page.peer, QStringLiteral("browser remote: cannot pair: %1").arg(error.description()));
            unpaired(socket, QStringLiteral("cannot-keep"));
            return;
        }
        if (!token) {
            log(page.peer, QStringLiteral("browser remote: a wrong or used pairing secret"));
            unpaired(socket, QStringLiteral("wrong-secret"));
            return;
        }
        const std::optional<PairedPhone> phone = pairing.phoneOf(*token);
        page.phoneId = phone->id;
        page.name = phone->name;
        log(page.peer, QStringLiteral("paired the phone \"%1\"").arg(page.name));
        socket->sendTextMessage(
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("paired"), *token},
                                                        {QStringLiteral("name"), page.name}})
                                  .toJson(QJsonDocument::Compact)));
        emit pagesChanged();
        return;
    }
    const std::optional<PairedPhone> phone =
        pairing.phoneOf(message.value(QLatin1String("token")).toString());
    if (!phone) {
        log(page.peer, QStringLiteral("browser remote: a page with no valid token"));
        unpaired(socket, QStringLiteral("unknown-token"));
        return;
    }
    page.phoneId = phone->id;
    page.name = phone->name;
    log(page.peer, QStringLiteral("the phone \"%1\" connected").arg(page.name));
    socket->sendTextMessage(QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("ready"), page.name}}).toJson(QJsonDocument::Compact)));
    emit pagesChanged();
}

void WebRemote::pressFrom(QWebSocket *socket, Page &page, const QString &word)
{
    for (std::size_t row = 0; row < commandTable.size(); ++row) {
        if (word != QLatin1String(commandTable[row].word))
            continue;
        if (withinPressRate(page))
            press(page.peer + QStringLiteral(" \"") + page.name + QLatin1Char('"'), row);
        return;
    }
    log(page.peer, QStringLiteral("browser remote: closed, a press of no button"));
    socket->close(QWebSocketProtocol::CloseCodeProtocolError);
}

// The same limit as a remote's words, said at most once a second.
bool WebRemote::withinPressRate(const Page &page)
{
    PressLimit &limit = pressLimits[page.phoneId];
    const qint64 now = clock.elapsed();
    if (limit.limit.take(now))
        return true;
    limit.limit.takeDropped();
    if (limit.loggedAt < 0 || now - limit.loggedAt >= 1000) {
        limit.loggedAt = now;
        log(page.peer, QStringLiteral("the phone \"%1\" pressed more than %2 times in a second: the presses "
                                      "over that do nothing")
                           .arg(page.name)
                           .arg(pressesPerSecond));
    }
    return false;
}

void WebRemote::unpaired(QWebSocket *socket, const QString &reason)
{
    socket->sendTextMessage(QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("unpaired"), reason}}).toJson(QJsonDocument::Compact)));
    socket->close(closeUnpaired);
}

void WebRemote::pairing_phoneRemoved(const QString &id)
{
    for (auto it = pages.begin(); it != pages.end(); ++it) {
        if (it->phoneId != id)
            continue;
        log(it->peer, QStringLiteral("the phone \"%1\" was removed: cut off").arg(it->name));
        it->phoneId.clear();
        it.key()->sendTextMessage(QStringLiteral("{\"unpaired\":\"removed\"}"));
        it.key()->close(closeUnpaired);
    }
    pressLimits.remove(id);
}

void WebRemote::page_disconnected()
{
    auto *socket = qobject_cast<QWebSocket *>(sender());
    if (pages.remove(socket) > 0)
        emit pagesChanged();
    socket->deleteLater();
}
