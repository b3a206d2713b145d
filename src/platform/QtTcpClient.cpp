#include "platform/QtTcpClient.h"

#include "platform/TolvaneError.h"

#include <QSignalBlocker>

namespace {
constexpr qint64 readBufferBytes = qint64(128) * 1024;
}

QtTcpClient::QtTcpClient(QObject *parent)
    : TcpClient(parent)
{
    // A peer that floods us is read in bounded pieces, each drained before
    // the next is taken: memory stays flat and the window stays responsive.
    socket.setReadBufferSize(readBufferBytes);
    connect(&socket, &QTcpSocket::connected, this, &QtTcpClient::socket_connected);
    connect(&socket, &QTcpSocket::disconnected, this, &QtTcpClient::socket_disconnected);
    connect(&socket, &QTcpSocket::errorOccurred, this, &QtTcpClient::socket_errorOccurred);
    connect(&socket, &QTcpSocket::readyRead, this, &QtTcpClient::socket_readyRead);
}

QtTcpClient::~QtTcpClient()
{
    // The socket's own destructor aborts and would signal into a half
    // destroyed object.
    dropEverything();
}

void QtTcpClient::setRemoteHost(const QString &host)
{
    // A blank typed around the address is no part of the name to look up.
    remoteHost = host.trimmed();
    if (remoteHost.isEmpty())
        throw TolvaneError(QStringLiteral("No remote address: type the address of the slideshow computer."));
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
    switch (socket.state()) {
    case QAbstractSocket::UnconnectedState:
        return SocketState::Closed;
    case QAbstractSocket::HostLookupState:
        return SocketState::ResolvingHost;
    case QAbstractSocket::ConnectingState:
        return SocketState::Connecting;
    case QAbstractSocket::ConnectedState:
        return SocketState::Connected;
    case QAbstractSocket::BoundState:
        return SocketState::Open;
    case QAbstractSocket::ListeningState:
        return SocketState::Listening;
    case QAbstractSocket::ClosingState:
        return SocketState::Closing;
    }
    return SocketState::Open;
}

void QtTcpClient::Close()
{
    dropEverything();
}

void QtTcpClient::Connect()
{
    if (remoteHost.isEmpty() || remotePort == 0)
        throw TolvaneError(QStringLiteral("No remote address and port to connect to."));
    dropEverything();
    lastFailure.clear();
    // Resolves the name without blocking; failures come back as Error.
    socket.connectToHost(remoteHost, remotePort);
}

void QtTcpClient::SendData(const QString &data)
{
    if (socket.state() != QAbstractSocket::ConnectedState) {
        if (socket.state() == QAbstractSocket::HostLookupState
            || socket.state() == QAbstractSocket::ConnectingState) {
            throw TolvaneError(
                QStringLiteral("Not connected yet: the connection to %1 port %2 is still being made.")
                    .arg(remoteHost)
                    .arg(remotePort));
        }
        if (!lastFailure.isEmpty())
            throw TolvaneError(QStringLiteral("Not connected: %1.").arg(lastFailure));
        throw TolvaneError(QStringLiteral("Not connected."));
    }
    const QByteArray bytes = data.toLatin1();
    const bool buffered = socket.write(bytes) == bytes.size();
    // Out now, not when the event loop next runs. What the kernel cannot take
    // yet stays queued in order; only a connection lost on the way fails.
    socket.flush();
    if (!buffered || socket.state() != QAbstractSocket::ConnectedState)
        throw TolvaneError(QStringLiteral("Could not send: %1.").arg(socket.errorString()));
}

void QtTcpClient::GetData(QString &data)
{
    data = QString::fromLatin1(socket.readAll());
}

void QtTcpClient::socket_connected()
{
    established = true;
    // Set once connected: set before, it does not reach the descriptor.
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void QtTcpClient::socket_disconnected()
{
    // Our own abort() is silenced in dropEverything(), so this is the peer's.
    established = false;
    raiseLater([this] { emit Closed(); });
}

void QtTcpClient::socket_errorOccurred(QAbstractSocket::SocketError error)
{
    // A failure of an established connection ends it: disconnected() follows
    // and becomes the Close event, so it is no Error of its own.
    if (established)
        return;
    lastFailure = socket.errorString();
    raiseLater([this, error, description = lastFailure] { emit Error(int(error), description); });
}

void QtTcpClient::socket_readyRead()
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
    established = false;
    dataArrivalQueued = false;
    const QSignalBlocker quiet(socket);
    socket.abort();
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
