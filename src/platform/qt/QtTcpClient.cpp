// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtTcpClient.h"

#include "platform/TolvaneError.h"
#include "platform/shortened.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <algorithm>
#include <cstring>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// One connection attempt in plain system calls: nobody but us dials.
namespace attempts {

#ifdef Q_OS_WIN
constexpr qintptr invalid = qintptr(INVALID_SOCKET);

int lastError()
{
    return WSAGetLastError();
}

bool stillConnecting(int error)
{
    return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS;
}

qintptr openSocket(int family)
{
    const SOCKET handle = WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                     WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (handle == INVALID_SOCKET)
        return invalid;
    u_long nonBlocking = 1;
    ioctlsocket(handle, FIONBIO, &nonBlocking);
    return qintptr(handle);
}

void closeSocket(qintptr handle)
{
    closesocket(SOCKET(handle));
}

qint64 sendNow(qintptr handle, const QByteArray &bytes)
{
    return ::send(SOCKET(handle), bytes.constData(), int(bytes.size()), 0);
}

qint64 receiveNow(qintptr handle, char *into, qint64 room)
{
    return ::recv(SOCKET(handle), into, int(room), 0);
}
#else
constexpr qintptr invalid = -1;

int lastError()
{
    return errno;
}

bool stillConnecting(int error)
{
    return error == EINPROGRESS || error == EINTR;
}

qintptr openSocket(int family)
{
    return ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
}

void closeSocket(qintptr handle)
{
    ::close(int(handle));
}

qint64 sendNow(qintptr handle, const QByteArray &bytes)
{
    return ::send(int(handle), bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL);
}

// Non-blocking, as the toolkit left it. read(), as the toolkit reads: the
// system then counts these bytes among the process's reads, as it counts
// the toolkit's own.
qint64 receiveNow(qintptr handle, char *into, qint64 room)
{
    return ::read(int(handle), into, std::size_t(room));
}
#endif

// Straight from the kernel only where its readiness is level-triggered: on
// Windows a reset that our own recv() meets may be the only news of it that
// the toolkit's notifier would have had, and the end would never come.
#ifdef Q_OS_WIN
constexpr bool readsFromTheKernel = false;
#else
constexpr bool readsFromTheKernel = true;
#endif

struct Started
{
    qintptr handle = invalid;
    int error = 0;
};

// A non-blocking connect to one address; the handle is open unless error
// says the attempt failed at once.
Started start(const QHostAddress &address, quint16 port)
{
    sockaddr_storage storage{};
    socklen_t size = 0;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *v6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&v6->sin6_addr, bytes.c, sizeof bytes.c);
        bool numeric = false;
        v6->sin6_scope_id = address.scopeId().toUInt(&numeric);
        if (!numeric && !address.scopeId().isEmpty())
            v6->sin6_scope_id = QNetworkInterface::interfaceIndexFromName(address.scopeId());
        size = sizeof *v6;
    } else {
        auto *v4 = reinterpret_cast<sockaddr_in *>(&storage);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        v4->sin_addr.s_addr = htonl(address.toIPv4Address());
        size = sizeof *v4;
    }

    Started started;
    started.handle = openSocket(storage.ss_family);
    if (started.handle == invalid) {
        started.error = lastError();
        return started;
    }
    if (::connect(started.handle, reinterpret_cast<const sockaddr *>(&storage), size) != 0) {
        const int error = lastError();
        if (!stillConnecting(error)) {
            closeSocket(started.handle);
            started = Started{invalid, error};
        }
    }
    return started;
}

// What became of a connect that was still going on; 0 when it succeeded.
int outcome(qintptr handle)
{
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(handle, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&error), &size) != 0)
        return lastError();
    return error;
}

} // namespace attempts

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

} // namespace

QtTcpClient::QtTcpClient(QObject *parent)
    : TcpClient(parent)
{
#ifdef Q_OS_WIN
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    // The words go to the slideshow computer and nowhere else, whatever the
    // environment or the application says about proxies.
    socket.setProxy(QNetworkProxy::NoProxy);
    if (attempts::readsFromTheKernel)
        socket.setReadBufferSize(noticeSize);
    connect(&socket, &QTcpSocket::disconnected, this, &QtTcpClient::socket_disconnected);
    connect(&socket, &QTcpSocket::readyRead, this, &QtTcpClient::socket_readyRead);
}

QtTcpClient::~QtTcpClient()
{
    // The socket's own destructor aborts and would signal into a half
    // destroyed object.
    dropEverything();
#ifdef Q_OS_WIN
    WSACleanup();
#endif
}

void QtTcpClient::setRemoteHost(const QString &host)
{
    // What is dialled must be what the user sees and what is stored: a NUL
    // or a line break would cut the name short, or lengthen it unseen.
    if (std::any_of(host.cbegin(), host.cend(), isControl)) {
        throw TolvaneError(QStringLiteral(
            "The remote address holds a control character: type the address of the slideshow computer."));
    }
    // A blank typed around the address is no part of the name to look up.
    const QString name = host.trimmed();
    if (name.isEmpty())
        throw TolvaneError(QStringLiteral("No remote address: type the address of the slideshow computer."));
    remoteHost = name;
}

void QtTcpClient::setRemotePort(qint32 port)
{
    if (port < 1 || port > 65535) {
        throw TolvaneError(
            QStringLiteral("The port %1 is not a TCP port: type a number from 1 to 65535.").arg(port));
    }
    remotePort = static_cast<quint16>(port);
}

qint16 QtTcpClient::State() const
{
    switch (phase) {
    case Phase::Idle:
        return SocketState::Closed;
    case Phase::Resolving:
        return SocketState::ResolvingHost;
    case Phase::Connecting:
        return SocketState::Connecting;
    case Phase::Handed:
        break;
    }
    switch (socket.state()) {
    case QAbstractSocket::UnconnectedState:
        return SocketState::Closed;
    case QAbstractSocket::ConnectedState:
        return SocketState::Connected;
    case QAbstractSocket::ClosingState:
        return SocketState::Closing;
    default:
        return SocketState::Open;
    }
}

void QtTcpClient::Close()
{
    const CallUnderWay underWay(callsUnderWay);
    dropEverything();
}

void QtTcpClient::Connect()
{
    const CallUnderWay underWay(callsUnderWay);
    if (remoteHost.isEmpty() || remotePort == 0)
        throw TolvaneError(QStringLiteral("No remote address and port to connect to."));
    dropEverything();
    lastFailure.clear();
    const QHostAddress literal(remoteHost);
    if (!literal.isNull()) {
        addresses = {literal};
        phase = Phase::Connecting;
        attemptNextAddress();
        return;
    }
    // Looked up without blocking; the answer comes back on this thread.
    phase = Phase::Resolving;
    lookupId = QHostInfo::lookupHost(remoteHost, this, [this, queuedFor = generation](const QHostInfo &info) {
        if (queuedFor == generation)
            lookup_finished(info);
    });
}

void QtTcpClient::SendData(const QString &data)
{
    const CallUnderWay underWay(callsUnderWay);
    if (State() != SocketState::Connected) {
        if (phase == Phase::Resolving || phase == Phase::Connecting) {
            // One call: a "%1" typed into the host must stay the host's.
            throw TolvaneError(
                QStringLiteral("Not connected yet: the connection to %1 port %2 is still being made.")
                    .arg(shortened(remoteHost), QString::number(remotePort)));
        }
        if (!lastFailure.isEmpty())
            throw TolvaneError(QStringLiteral("Not connected: %1.").arg(lastFailure));
        throw TolvaneError(QStringLiteral("Not connected."));
    }
    const QByteArray bytes = data.toLatin1();
    if (socket.bytesToWrite() + bytes.size() > unsentLimit) {
        throw TolvaneError(QStringLiteral("Not sent: the slideshow computer has stopped reading, and %1 KiB "
                                          "of earlier commands are still waiting for it.")
                               .arg(socket.bytesToWrite() / 1024));
    }
    // Nothing queued before it: straight to the kernel, without a detour
    // through the socket's buffer and its write notifier. Whatever the
    // kernel does not take, and any failure, goes the toolkit's way below.
    qint64 sentNow = 0;
    if (socket.bytesToWrite() == 0)
        sentNow = std::max<qint64>(0, attempts::sendNow(socket.socketDescriptor(), bytes));
    if (sentNow == bytes.size())
        return;
    const QByteArray rest = bytes.mid(qsizetype(sentNow));
    const bool buffered = socket.write(rest) == rest.size();
    // Out now, not when the event loop next runs. What the kernel cannot take
    // yet stays queued in order; only a connection lost on the way fails.
    socket.flush();
    if (!buffered || socket.state() != QAbstractSocket::ConnectedState)
        throw TolvaneError(QStringLiteral("Could not send: %1.").arg(socket.errorString()));
}

void QtTcpClient::GetData(ArrivedData &data)
{
    const CallUnderWay underWay(callsUnderWay);
    // Shared still with a piece that a caller kept: that piece stays as it is.
    if (!arrived.isDetached() || arrived.capacity() < pieceSize)
        arrived = QByteArray(pieceSize, Qt::Uninitialized);
    arrived.resize(pieceSize);
    // What the socket took in to tell us comes first; reading its buffer
    // empty lets it watch the connection again.
    qint64 count = std::max<qint64>(0, socket.read(arrived.data(), pieceSize));
    // The rest comes straight from the kernel into the piece, copied once.
    // An end or a failure found here is left to the socket, which sees it
    // on its own next read and reports it as it always does.
    if (attempts::readsFromTheKernel && count < pieceSize && socket.bytesAvailable() == 0
        && socket.state() == QAbstractSocket::ConnectedState) {
        count += std::max<qint64>(
            0, attempts::receiveNow(socket.socketDescriptor(), arrived.data() + count, pieceSize - count));
    }
    arrived.resize(qsizetype(count));
    data = ArrivedData(arrived);
    ++pieces;
    // What the socket still holds gets an event of its own; what the kernel
    // still holds wakes the socket, and so the next event, by itself.
    if (socket.bytesAvailable() > 0)
        raiseDataArrivalLater();
}

void QtTcpClient::lookup_finished(const QHostInfo &info)
{
    lookupId = -1;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        phase = Phase::Idle;
        lastFailure = info.errorString();
        raiseLater([this, description = lastFailure] {
            emit Error(int(QAbstractSocket::HostNotFoundError), description);
        });
        return;
    }
    addresses = info.addresses();
    phase = Phase::Connecting;
    attemptNextAddress();
}

void QtTcpClient::attemptNextAddress()
{
    while (!addresses.isEmpty()) {
        const attempts::Started started = attempts::start(addresses.takeFirst(), remotePort);
        if (started.handle == attempts::invalid) {
            lastFailure = qt_error_string(started.error);
            continue;
        }
        attempt = started.handle;
        // Writable when the attempt is over, whichever way it went; on
        // Windows the toolkit turns FD_CONNECT, success or failure, into this.
        attemptDone = std::make_unique<QSocketNotifier>(attempt, QSocketNotifier::Write);
        connect(attemptDone.get(), &QSocketNotifier::activated, this, &QtTcpClient::attempt_finished);
        return;
    }
    attemptFailed(int(QAbstractSocket::ConnectionRefusedError), lastFailure);
}

void QtTcpClient::attempt_finished()
{
    const int error = attempts::outcome(attempt);
    if (error != 0) {
        dropAttempt();
        lastFailure = qt_error_string(error);
        attemptNextAddress();
        return;
    }
    const qintptr connected = attempt;
    attemptDone.reset();
    attempt = -1;
    phase = Phase::Handed;
    if (!socket.setSocketDescriptor(connected, QAbstractSocket::ConnectedState)) {
        attempts::closeSocket(connected);
        attemptFailed(int(socket.error()), socket.errorString());
        return;
    }
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Whatever the peer sent before it was handed over is waiting already.
    if (socket.bytesAvailable() > 0)
        raiseDataArrivalLater();
}

void QtTcpClient::attemptFailed(int number, const QString &description)
{
    phase = Phase::Idle;
    lastFailure = description;
    raiseLater([this, number, description] { emit Error(number, description); });
}

void QtTcpClient::socket_disconnected()
{
    // Our own abort() is silenced in dropEverything(), so this is the peer's.
    // Only an established connection reaches the socket: a failure of it
    // ends here too, as a Close and not as an Error.
    raiseCloseLater();
}

// What the socket still holds is handed over before the end: while a
// DataArrival waits, the Close waits behind it.
void QtTcpClient::raiseCloseLater()
{
    raiseLater([this] {
        if (dataArrivalQueued) {
            raiseCloseLater();
            return;
        }
        emit Closed();
    });
}

void QtTcpClient::socket_readyRead()
{
    // The socket says so only from the event loop, between two handlers:
    // raised at once, it spares every piece of a flood a queued event and a
    // second pass of the loop. From inside a call of ours, or behind an
    // event of ours still waiting, it waits its turn.
    if (callsUnderWay > 0 || dataArrivalQueued) {
        raiseDataArrivalLater();
        return;
    }
    const quint64 piecesBefore = pieces;
    emit DataArrival(socket.bytesAvailable());
    // A handler that took a piece and then ran a loop of its own (a box)
    // leaves what came meanwhile in the socket, which does not announce it
    // again from inside its own announcement: it gets an event of its own.
    if (pieces != piecesBefore && socket.bytesAvailable() > 0)
        raiseDataArrivalLater();
}

void QtTcpClient::raiseDataArrivalLater()
{
    // One DataArrival drains everything that came before it is raised.
    if (dataArrivalQueued)
        return;
    dataArrivalQueued = true;
    raiseLater([this] {
        dataArrivalQueued = false;
        emit DataArrival(socket.bytesAvailable());
    });
}

void QtTcpClient::dropEverything()
{
    ++generation;
    dataArrivalQueued = false;
    if (lookupId != -1) {
        QHostInfo::abortHostLookup(lookupId);
        lookupId = -1;
    }
    addresses.clear();
    dropAttempt();
    phase = Phase::Idle;
    const QSignalBlocker quiet(socket);
    socket.abort();
}

void QtTcpClient::dropAttempt()
{
    attemptDone.reset();
    if (attempt != -1)
        attempts::closeSocket(attempt);
    attempt = -1;
}

template <typename Raise> void QtTcpClient::raiseLater(Raise raise)
{
    QMetaObject::invokeMethod(
        this,
        [this, raise, queuedFor = generation] {
            if (queuedFor == generation)
                raise();
        },
        Qt::QueuedConnection);
}
