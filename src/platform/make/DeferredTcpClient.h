// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/TcpClient.h"

#include <functional>
#include <memory>

// A TcpClient that makes the one it stands for when it is first used, and
// raises that one's events as its own. Until the first Connect the window
// has no use for a socket, and making one before its first paint pulls in
// pages of the network library that the start would otherwise never touch.
class DeferredTcpClient final : public TcpClient
{
    Q_OBJECT

  public:
    using Maker = std::function<std::unique_ptr<TcpClient>()>;

    explicit DeferredTcpClient(Maker maker, QObject *parent = nullptr);
    ~DeferredTcpClient() override;

    void setRemoteHost(const QString &host) override;
    void setRemotePort(qint32 port) override;
    // Closed until the socket is made: a socket never used is.
    qint16 State() const override;
    void Close() override;
    void Connect() override;
    void SendData(const QString &data) override;
    void GetData(ArrivedData &data) override;

  private:
    TcpClient &client();

    Maker maker;
    std::unique_ptr<TcpClient> made;
};
