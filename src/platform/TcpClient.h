// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/ArrivedData.h"

#include <QObject>
#include <QString>

// An event-driven TCP client socket. Its events are raised from the event
// loop, after the handler that is running has returned (never from inside a
// call to it), and only for what the peer or the network did: closing or
// reconnecting it ourselves raises nothing.
class TcpClient : public QObject
{
    Q_OBJECT

  public:
    using QObject::QObject;

    // The next Connect goes to this host and port. Throws TolvaneError for a
    // host or port that cannot be used.
    virtual void setRemoteHost(const QString &host) = 0;
    virtual void setRemotePort(qint32 port) = 0;

    // 0 means closed; any other value means Close is due before a new Connect.
    virtual qint16 State() const = 0;
    virtual void Close() = 0;
    // Starts connecting and returns before the connection is established.
    virtual void Connect() = 0;
    // Puts the text on the connection, one byte per character, before it
    // returns. Throws TolvaneError when the text cannot be sent.
    virtual void SendData(const QString &data) = 0;
    // Takes what has arrived; more that is waiting raises a DataArrival of
    // its own.
    virtual void GetData(ArrivedData &data) = 0;

  signals:
    void Closed();
    void DataArrival(qint64 bytesTotal);
    void Error(int number, const QString &description);
};

// The values of State that mean something to a caller; the rest are "open".
namespace SocketState {
constexpr qint16 Closed = 0;
constexpr qint16 Open = 1;
constexpr qint16 Listening = 2;
constexpr qint16 ResolvingHost = 4;
constexpr qint16 Connecting = 6;
constexpr qint16 Connected = 7;
constexpr qint16 Closing = 8;
} // namespace SocketState
