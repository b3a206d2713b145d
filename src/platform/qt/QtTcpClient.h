// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/TcpClient.h"

#include <QHostAddress>
#include <QList>
#include <QTcpSocket>
#include <memory>

class QHostInfo;
class QSocketNotifier;

// TcpClient on QTcpSocket. Each Connect makes one attempt of its own at each
// address of the host, without a proxy, and hands QTcpSocket only a
// connection that the peer accepted: QTcpSocket would dial again by itself
// when the peer resets before it has looked. Its signals become the
// contract's events, only for what the peer or the network did: queued when
// they come up inside a call of ours, at once when the socket raises them
// from the event loop.
class QtTcpClient final : public TcpClient
{
    Q_OBJECT

  public:
    // More waiting to be sent than any person's pressing makes: the peer has
    // stopped reading.
    static constexpr qint64 unsentLimit = qint64(1024) * 1024;
    // A flooding peer is read in pieces of this size, each drained before
    // the next is taken: memory stays flat and the window responsive.
    static constexpr qsizetype pieceSize = 1024 * 1024;
    // The socket's own buffer holds no more than it reads to tell us that
    // data came: the rest goes from the kernel straight into the piece.
    static constexpr qint64 noticeSize = 4096;

    explicit QtTcpClient(QObject *parent = nullptr);
    ~QtTcpClient() override;

    void setRemoteHost(const QString &host) override;
    void setRemotePort(qint32 port) override;
    qint16 State() const override;
    void Close() override;
    void Connect() override;
    void SendData(const QString &data) override;
    void GetData(ArrivedData &data) override;

    // For tests and benchmarks that check the socket underneath.
    qintptr socketDescriptor() const { return socket.socketDescriptor(); }

  private:
    enum class Phase { Idle, Resolving, Connecting, Handed };

    struct CallUnderWay
    {
        explicit CallUnderWay(int &count)
            : count(count)
        {
            ++count;
        }
        ~CallUnderWay() { --count; }
        CallUnderWay(const CallUnderWay &) = delete;
        CallUnderWay &operator=(const CallUnderWay &) = delete;
        int &count;
    };

    void lookup_finished(const QHostInfo &info);
    void attemptNextAddress();
    void attempt_finished();
    void attemptFailed(int number, const QString &description);
    void socket_disconnected();
    void socket_readyRead();
    void raiseDataArrivalLater();
    void raiseCloseLater();
    void dropEverything();
    void dropAttempt();
    template <typename Raise> void raiseLater(Raise raise);

    QTcpSocket socket;
    QString remoteHost;
    quint16 remotePort = 0;
    Phase phase = Phase::Idle;
    int lookupId = -1;
    QList<QHostAddress> addresses;
    qintptr attempt = -1;
    std::unique_ptr<QSocketNotifier> attemptDone;
    // Bumped whenever we close or reconnect, so that an event queued for the
    // connection before that is never raised for the one after it.
    quint64 generation = 0;
    bool dataArrivalQueued = false;
    // Counts our public calls under way, and the pieces GetData handed over.
    int callsUnderWay = 0;
    quint64 pieces = 0;
    QString lastFailure;
    // What the peer sends is read into this one buffer, piece by piece, and
    // handed over as it is: a caller that keeps a piece keeps its own copy,
    // one that drops it leaves the buffer to be reused, so that a flood
    // allocates nothing.
    QByteArray arrived;
};
