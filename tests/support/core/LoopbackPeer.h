// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// The slideshow computer's side, on 127.0.0.1 at a free port: accepts one
// connection at a time, records every byte it receives, and sends, closes or
// resets on request.
class LoopbackPeer : public QObject
{
    Q_OBJECT

  public:
    explicit LoopbackPeer(QObject *parent = nullptr);

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return server.serverPort(); }
    QString portText() const { return QString::number(port()); }

    bool hasConnection() const { return !connection.isNull(); }
    int acceptedCount() const { return accepted; }
    // Connections that the client closed or reset.
    int closedByClientCount() const { return closedByClient; }
    QByteArray received() const { return bytes; }
    void clearReceived() { bytes.clear(); }

    void send(const QByteArray &data);
    // Everything given to send() has left for the client.
    bool hasSentAll() const { return !connection || connection->bytesToWrite() == 0; }
    void closeConnection();
    // Ends the connection with a reset instead of an orderly close.
    void resetConnection();

  private:
    void server_newConnection();

    QTcpServer server;
    QPointer<QTcpSocket> connection;
    QByteArray bytes;
    int accepted = 0;
    int closedByClient = 0;
};
