// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/receiver.h"

#include "platform/KeyMaker.h"
#include "words/commandTable.h"

#include <QTcpSocket>
#include <exception>

#if defined(__linux__)
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {

// The system's keep-alive waits two hours before its first probe; a remote
// on a wireless network that has gone should be noticed within a minute.
void keepAliveSoon(QTcpSocket *socket)
{
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#if defined(__linux__)
    const auto fd = static_cast<int>(socket->socketDescriptor());
    // The first probe goes out after 20 seconds of silence and two more follow 10 seconds apart,
    // so a remote that has gone is given up after about 20 + 3 * 10 = 50 seconds.
    const int idle = 20, interval = 10, count = 3;
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
#endif
}

// A held word is complete once nothing more can follow it: the remote went
// quiet, closed, or was replaced.
template <typename Act> void actOnHeldWord(WordReader &reader, std::vector<std::size_t> &rows, Act act)
{
    // The vector is the receiver's shared buffer, so rows left from the last read are cleared
    // first; otherwise their buttons would be pressed a second time.
    rows.clear();
    reader.release(rows);
    for (const std::size_t row : rows)
        act(row);
}

} // namespace

// The scope id is copied back from the original address, so that a link-local peer keeps its
// interface in the text. The brackets keep the colons of an IPv6 address apart from the one before
// the port.
QString peerText(const QHostAddress &address, quint16 port)
{
    QHostAddress plain = plainAddress(address);
    plain.setScopeId(address.scopeId());
    const QString text = plain.toString();
    return (plain.protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + text + QLatin1Char(']')
                                                              : text)
           + QLatin1Char(':') + QString::number(port);
}

// Options and bindings are copied, but the key maker is held by reference and must outlive the
// receiver.
Receiver::Receiver(const ReceiverOptions &options, const ProgramBindings &bindings, KeyMaker &keys,
                   LogLine log, QObject *parent)
    : QObject(parent)
    , options(options)
    , bindings(bindings)
    , keys(keys)
    , log(std::move(log))
{
    holdTimer.setSingleShot(true);
    holdTimer.setTimerType(Qt::PreciseTimer);
    connect(&server, &QTcpServer::newConnection, this, &Receiver::server_newConnection);
    connect(&holdTimer, &QTimer::timeout, this, &Receiver::holdTimer_timeout);
}

Receiver::~Receiver()
{
    // The socket is a child of the server and goes with it, after later members such as the reader
    // and the timer are already destroyed. Without the disconnect, its closing could still call a
    // slot that uses them.
    if (connection)
        connection->disconnect(this);
}

void Receiver::listen()
{
    if (server.listen(options.address, options.port))
        return;
    const QString where =
        options.address == QHostAddress(QHostAddress::Any)
            ? QStringLiteral("port %1 of every address").arg(options.port)
            : QStringLiteral("%1 port %2").arg(options.address.toString()).arg(options.port);
    // The first number becomes the exit status of a console run: 3 for a port that is taken or not
    // allowed, 4 for an address this computer lacks, 1 for anything else.
    switch (server.serverError()) {
    case QAbstractSocket::AddressInUseError:
        throw ListenFailure{3,
                            QStringLiteral("cannot listen on %1: the port is taken, by another receiver or "
                                           "program; stop it, or choose another port with --listen")
                                .arg(where)};
    case QAbstractSocket::SocketAccessError:
        throw ListenFailure{
            3, QStringLiteral("cannot listen on %1: not allowed (ports below 1024 are for the system)")
                   .arg(where)};
    case QAbstractSocket::SocketAddressNotAvailableError:
        throw ListenFailure{4, QStringLiteral("cannot listen on %1: %2 is not an address of this computer")
                                   .arg(where, options.address.toString())};
    default:
        throw ListenFailure{1, QStringLiteral("cannot listen on %1: %2").arg(where, server.errorString())};
    }
}

void Receiver::server_newConnection()
{
    // Takes every connection that is waiting; where several are allowed, each replaces the one
    // before and the last stays.
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        const QString newPeer = peerText(socket->peerAddress(), socket->peerPort());
        if (!options.allowed.allows(socket->peerAddress())) {
            log(newPeer,
                QStringLiteral("refused: not in the allowed addresses (%1)").arg(options.allowed.text()));
            // A refused socket is dropped before accept(), so the current remote stays connected.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        accept(socket, newPeer);
    }
}

void Receiver::accept(QTcpSocket *socket, const QString &newPeer)
{
    QString change = QStringLiteral("connected");
    if (connection) {
        // What the old remote sent before the new one came still counts, and
        // its held word was complete.
        const QString oldPeer = peer;
        // Disconnected first, so that the wait below cannot run the slots in the middle of the
        // replacement. A wait of 0 takes in what has already arrived without blocking.
        connection->disconnect(this);
        connection->waitForReadyRead(0);
        if (connection->bytesAvailable() > 0)
            readWords();
        // Asked again because readWords() drops the connection itself when too many bytes form no
        // word.
        if (connection) {
            actOnHeldWord(reader, rows, [this](std::size_t row) { act(row); });
            dropConnection();
        }
        change = QStringLiteral("connected, replacing %1").arg(oldPeer);
    }
    connection = socket;
    peer = newPeer;
    // A fresh reader, so that half a word from the old remote is not joined to the new one's first
    // bytes.
    reader = WordReader();
    garbageLogged = false;
    keepAliveSoon(socket);
    connect(socket, &QTcpSocket::readyRead, this, &Receiver::connection_readyRead);
    connect(socket, &QTcpSocket::disconnected, this, &Receiver::connection_disconnected);
    log(peer, change);
    // Bytes that came before readyRead was connected may bring no further signal, so they are read
    // now.
    if (socket->bytesAvailable() > 0)
        readWords();
}

void Receiver::connection_readyRead()
{
    // A signal from a socket that has since been replaced is ignored.
    if (sender() == connection)
        readWords();
}

void Receiver::readWords()
{
    // New bytes settle what a held word is, so the timer must not release it meanwhile.
    holdTimer.stop();
    const QByteArray bytes = connection->readAll();
    rows.clear();
    const bool open =
        reader.read(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), rows);
    // Words found ahead of the garbage are acted on even when the connection is closed just below.
    for (const std::size_t row : rows)
        act(row);
    if (reader.skippedBytes() > 0 && !garbageLogged) {
        garbageLogged = true;
        log(peer, QStringLiteral("skipping bytes that form no word (said once for each connection)"));
    }
    if (!open) {
        log(peer, QStringLiteral("closed: %1 bytes in a row formed no word").arg(WordReader::garbageLimit));
        dropConnection();
        return;
    }
    // After "command1" a "2" within 20 ms makes "command12"; if nothing comes, holdTimer_timeout()
    // acts on "command1".
    if (reader.holding())
        holdTimer.start(holdMilliseconds);
}

void Receiver::holdTimer_timeout()
{
    if (!connection)
        return;
    actOnHeldWord(reader, rows, [this](std::size_t row) { act(row); });
}

void Receiver::connection_disconnected()
{
    if (sender() != connection)
        return;
    // Bytes received before the close can still be read, and may complete a word.
    if (connection->bytesAvailable() > 0)
        readWords();
    if (!connection)
        return;
    // Nothing can follow after the close, so a held word is acted on at once, without the timer.
    actOnHeldWord(reader, rows, [this](std::size_t row) { act(row); });
    log(peer, QStringLiteral("closed by the remote (%1 bytes formed no word)").arg(reader.skippedBytes()));
    dropConnection();
}

// Needs a current connection. It is cleared and disconnected before abort(), whose disconnected
// signal would otherwise lead back into connection_disconnected(). Deletion is put off because
// this can run inside one of the socket's own signals.
void Receiver::dropConnection()
{
    holdTimer.stop();
    QTcpSocket *socket = connection;
    connection.clear();
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void Receiver::act(std::size_t row)
{
    press(peer, row);
}

void Receiver::press(const QString &source, std::size_t row)
{
    // The row indexes the command table directly, so callers must pass a valid one.
    const QString heard = QStringLiteral("%1 %2: ").arg(QLatin1String(commandTable[row].word),
                                                        QLatin1String(commandTable[row].buttonName));
    std::vector<std::string> front;
    try {
        front = keys.programInFront();
    } catch (const std::exception &) {
        // Not knowing the program only costs its own bindings.
    }
    // When the program in front could not be found out, the list is empty and the lookup goes on
    // with that.
    const ProgramBinding *program = bindings.programFor(front);
    const ButtonAction &action = bindings.action(program, row);
    // Names the program whose bindings matched, else the first name found in front, else nothing.
    const QString to = program         ? QStringLiteral(" to ") + program->name
                       : front.empty() ? QString()
                                       : QStringLiteral(" to ") + QString::fromStdString(front.front());
    if (action.kind == ButtonAction::Kind::None) {
        // Cutting three characters turns " to viewer" into " viewer", which gives "does nothing in
        // viewer".
        log(source, heard + QStringLiteral("does nothing")
                        + (to.isEmpty() ? QString() : QStringLiteral(" in") + to.mid(3)));
        return;
    }
    // A key that cannot be made costs this one press: the error goes to the log and the receiver
    // carries on. The line for success comes after the call, so it is not written when the call
    // throws.
    try {
        if (action.kind == ButtonAction::Kind::Key)
            keys.press(action.stroke);
        else
            keys.changeWindow(action.window);
        log(source, heard + buttonActionText(action) + to
                        + (options.dryRun ? QStringLiteral(" (dry run)") : QString()));
    } catch (const std::exception &error) {
        log(source, heard + buttonActionText(action) + to + QStringLiteral(" failed: ")
                        + QString::fromLocal8Bit(error.what()));
    }
}
