// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/widgets/FakeTcpClient.h"

#include "platform/TolvaneError.h"

// The socket members below call this before they do anything else, so a throw for failOn leaves
// the rest undone: a refused Connect keeps the old state, a refused GetData keeps pendingData. The
// refused call is still in the log.
void FakeTcpClient::record(const QString &call, const QString &member) const
{
    log.append(call);
    if (onCall)
        onCall(call);
    // Compares the bare name, so "SendData" in failOn refuses every SendData whatever its
    // argument.
    if (member == failOn)
        throw TolvaneError(QStringLiteral("%1 refused").arg(member));
}

void FakeTcpClient::setRemoteHost(const QString &host)
{
    record(QStringLiteral("setRemoteHost(%1)").arg(host), QStringLiteral("setRemoteHost"));
}

void FakeTcpClient::setRemotePort(qint32 port)
{
    record(QStringLiteral("setRemotePort(%1)").arg(port), QStringLiteral("setRemotePort"));
}

qint16 FakeTcpClient::State() const
{
    record(QStringLiteral("State"), QStringLiteral("State"));
    return state;
}

void FakeTcpClient::Close()
{
    record(QStringLiteral("Close"), QStringLiteral("Close"));
    state = SocketState::Closed;
}

void FakeTcpClient::Connect()
{
    record(QStringLiteral("Connect"), QStringLiteral("Connect"));
    // Goes no further than Connecting; a test sets a later state itself.
    state = SocketState::Connecting;
}

void FakeTcpClient::SendData(const QString &data)
{
    record(QStringLiteral("SendData(%1)").arg(data), QStringLiteral("SendData"));
}

void FakeTcpClient::GetData(ArrivedData &data)
{
    record(QStringLiteral("GetData"), QStringLiteral("GetData"));
    data = ArrivedData(pendingData.toLatin1());
    // A second GetData without new pendingData delivers nothing.
    pendingData.clear();
}
