// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/make/DeferredTcpClient.h"

DeferredTcpClient::DeferredTcpClient(Maker maker, QObject *parent)
    : TcpClient(parent)
    , maker(std::move(maker))
{
}

DeferredTcpClient::~DeferredTcpClient() = default;

TcpClient &DeferredTcpClient::client()
{
    if (!made) {
        made = maker();
        // Its events are queued already; passed on as they come, they stay so.
        connect(made.get(), &TcpClient::Closed, this, &TcpClient::Closed);
        connect(made.get(), &TcpClient::DataArrival, this, &TcpClient::DataArrival);
        connect(made.get(), &TcpClient::Error, this, &TcpClient::Error);
    }
    return *made;
}

void DeferredTcpClient::setRemoteHost(const QString &host)
{
    client().setRemoteHost(host);
}

void DeferredTcpClient::setRemotePort(qint32 port)
{
    client().setRemotePort(port);
}

qint16 DeferredTcpClient::State() const
{
    return made ? made->State() : SocketState::Closed;
}

void DeferredTcpClient::Close()
{
    client().Close();
}

void DeferredTcpClient::Connect()
{
    client().Connect();
}

void DeferredTcpClient::SendData(const QString &data)
{
    client().SendData(data);
}

void DeferredTcpClient::GetData(ArrivedData &data)
{
    client().GetData(data);
}
