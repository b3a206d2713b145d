// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/TcpClient.h"

#include <QStringList>
#include <functional>

// A socket that records each call in a shared log, as "Connect" or
// "setRemotePort(50001)", and throws from the member named in failOn.
class FakeTcpClient final : public TcpClient
{
  public:
    explicit FakeTcpClient(QStringList &log)
        : log(log)
    {
    }

    void setRemoteHost(const QString &host) override;
    void setRemotePort(qint32 port) override;
    qint16 State() const override;
    void Close() override;
    void Connect() override;
    void SendData(const QString &data) override;
    void GetData(ArrivedData &data) override;

    // What the socket would say about itself and what it refuses.
    qint16 state = SocketState::Closed;
    QString failOn;
    QString pendingData;
    // Runs at each call, after it is logged: lets a test look at the window
    // at that very moment.
    std::function<void(const QString &call)> onCall;

    void raiseClose() { emit Closed(); }
    void raiseDataArrival(qint64 bytes) { emit DataArrival(bytes); }
    void raiseError(int number, const QString &description) { emit Error(number, description); }

  private:
    void record(const QString &call, const QString &member) const;

    QStringList &log;
};
