// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "receiver/programBindings.h"
#include "receiver/receiverOptions.h"
#include "receiver/wordReader.h"

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <functional>

class KeyMaker;
class QTcpSocket;

// Why listening failed, with the exit status that tells it apart.
struct ListenFailure
{
    int exitStatus;
    QString message;
};

// Accepts the remote's connection and does what each of its words asks.
// One remote at a time: a new allowed connection replaces the current one,
// so that a remote whose network dropped comes back at once. Never writes to
// a connection.
class Receiver : public QObject
{
    Q_OBJECT

  public:
    // A held "command1" waits this long for the byte that may make it
    // "command10" to "command12".
    static constexpr int holdMilliseconds = 20;

    using LogLine = std::function<void(const QString &peer, const QString &text)>;

    Receiver(const ReceiverOptions &options, const ProgramBindings &bindings, KeyMaker &keys, LogLine log,
             QObject *parent = nullptr);
    ~Receiver() override;

    // Throws ListenFailure.
    void listen();
    quint16 port() const { return server.serverPort(); }
    QHostAddress address() const { return server.serverAddress(); }
    bool hasRemote() const { return !connection.isNull(); }
    // A press that came through another door (the browser remote): the same
    // actions, keys and log as a word.
    void press(const QString &source, std::size_t row);

  private:
    void server_newConnection();
    void connection_readyRead();
    void connection_disconnected();
    void holdTimer_timeout();
    void accept(QTcpSocket *socket, const QString &peer);
    void readWords();
    void act(std::size_t row);
    void dropConnection();

    ReceiverOptions options;
    ProgramBindings bindings;
    KeyMaker &keys;
    LogLine log;
    QTcpServer server;
    QPointer<QTcpSocket> connection;
    QString peer;
    WordReader reader;
    bool garbageLogged = false;
    QTimer holdTimer;
    std::vector<std::size_t> rows;
};

// How a peer is written in the log: 192.168.1.20:50432, or [fe80::1%eth0]:50432
// with the interface that a link-local address belongs to.
QString peerText(const QHostAddress &address, quint16 port);
