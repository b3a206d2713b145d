// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/core/LoopbackPeer.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

// Listens on a port that the system picks and takes in connections and bytes through Qt signals,
// so an event loop must run for them to arrive. send(), closeConnection() and resetConnection()
// act on the newest connection and do nothing without one.
LoopbackPeer::LoopbackPeer(QObject *parent)
    : QObject(parent)
{
    server.listen(QHostAddress::LocalHost, 0);
    connect(&server, &QTcpServer::newConnection, this, &LoopbackPeer::server_newConnection);
}

void LoopbackPeer::server_newConnection()
{
    while (QTcpSocket *next = server.nextPendingConnection()) {
        ++accepted;
        next->setParent(this);
        // A later connection replaces this one, but bytes from both still go into the same record.
        connection = next;
        connect(next, &QTcpSocket::readyRead, this, [this, next] { bytes += next->readAll(); });
        connect(next, &QTcpSocket::disconnected, this, [this] { ++closedByClient; });
    }
}

void LoopbackPeer::send(const QByteArray &data)
{
    if (!connection)
        return;
    connection->write(data);
    connection->flush();
}

void LoopbackPeer::closeConnection()
{
    if (!connection)
        return;
    // Cuts the signals to this object first, so that a close from this side isn't counted in
    // closedByClient.
    connection->disconnect(this);
    connection->disconnectFromHost();
    connection->deleteLater();
}

void LoopbackPeer::resetConnection()
{
    if (!connection)
        return;
    // A zero linger time makes the close a reset.
    linger immediate{};
    immediate.l_onoff = 1;
    immediate.l_linger = 0;
    setsockopt(connection->socketDescriptor(), SOL_SOCKET, SO_LINGER,
               reinterpret_cast<const char *>(&immediate), sizeof immediate);
    connection->disconnect(this);
    connection->abort();
    connection->deleteLater();
}
