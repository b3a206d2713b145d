#pragma once

#include "platform/TcpClient.h"

#include <QTcpSocket>

// TcpClient on QTcpSocket. QTcpSocket reports some things from inside our own
// calls (disconnected() inside abort(), errors inside a write); this binding
// turns its signals into the contract's events, queued and only for what the
// peer or the network did.
class QtTcpClient final : public TcpClient
{
    Q_OBJECT

  public:
    explicit QtTcpClient(QObject *parent = nullptr);
    ~QtTcpClient() override;

    void setRemoteHost(const QString &host) override;
    void setRemotePort(qint32 port) override;
    qint16 State() const override;
    void Close() override;
    void Connect() override;
    void SendData(const QString &data) override;
    void GetData(QString &data) override;

    // For tests and benchmarks that check the socket underneath.
    qintptr socketDescriptor() const { return socket.socketDescriptor(); }

  private:
    void socket_connected();
    void socket_disconnected();
    void socket_errorOccurred(QAbstractSocket::SocketError error);
    void socket_readyRead();
    void dropEverything();
    template <typename Raise> void raiseLater(Raise raise);

    QTcpSocket socket;
    QString remoteHost;
    quint16 remotePort = 0;
    // Bumped whenever we close or reconnect, so that an event queued for the
    // connection before that is never raised for the one after it.
    quint64 generation = 0;
    bool established = false;
    bool dataArrivalQueued = false;
    QString lastFailure;
};
