// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "receiver/core/AllowList.h"
#include "receiver/core/WordRateLimit.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QTcpServer>
#include <QWebSocketServer>
#include <functional>

#include "receiver/web/QrCode.h"

class HttpRequest;
class PhonePairing;
class QTcpSocket;
class QWebSocket;

// The second door into the receiver: serves the remote page to a phone's
// browser and takes its presses over a WebSocket on the same port. Only a
// paired phone's page presses anything; a press goes to the same place as
// Tolvane's words.
class WebRemote : public QObject
{
    Q_OBJECT

  public:
    // The limits: what a phone's browser never comes near, and what keeps a
    // flood from anyone else small.
    static constexpr int maxConnectionsPerAddress = 8;
    static constexpr int maxConnections = 64;
    static constexpr int headMilliseconds = 10000;
    static constexpr int helloMilliseconds = 10000;
    static constexpr int maxMessageBytes = 512;
    static constexpr int pressesPerSecond = 20;

    using Press = std::function<void(const QString &source, std::size_t row)>;
    using LogLine = std::function<void(const QString &peer, const QString &text)>;

    WebRemote(const QHostAddress &address, quint16 port, const AllowList &allowed, PhonePairing &pairing,
              Press press, LogLine log, QObject *parent = nullptr);
    ~WebRemote() override;

    // Throws ListenFailure.
    void listen();
    quint16 port() const { return server.serverPort(); }
    QHostAddress address() const { return server.serverAddress(); }

    // "http://192.168.1.20:50002/": the page's address on the network.
    QString pageAddress() const;
    // The address that pairs a phone, for the QR code; the same with the
    // short code, for typing.
    QString pairingAddress() const;
    QString typingAddress() const;
    // The QR code of pairingAddress(), for the receiver's window to paint.
    // Throws TolvaneError when it does not fit.
    QrCode pairingCode() const;
    // Both addresses and the QR code, as --pair prints them.
    QString pairingText(bool asciiOnly) const;

    // Whether a Host header names this server by an address and its port.
    // Names are refused: a page elsewhere could make its own name point here.
    bool isOwnHost(const QByteArray &host) const;

  signals:
    // A phone's page connected or went, paired or not.
    void pagesChanged();

  private:
    struct Page
    {
        QString peer;
        QString phoneId;
        QString name;
    };
    struct PressLimit
    {
        WordRateLimit limit{pressesPerSecond, pressesPerSecond};
        qint64 loggedAt = -1;
    };

    void server_newConnection();
    void socket_readyRead();
    void socket_disconnected();
    void socket_destroyed(QObject *socket);
    void upgraded_disconnected();
    void webSockets_newConnection();
    void page_textMessageReceived(const QString &message);
    void page_binaryMessageReceived(const QByteArray &message);
    void page_disconnected();
    void pairing_phoneRemoved(const QString &id);

    bool admit(QTcpSocket *socket, const QString &peer);
    void answer(QTcpSocket *socket, const HttpRequest &request);
    void refuse(QTcpSocket *socket, int status, const QString &why);
    void upgrade(QTcpSocket *socket, const HttpRequest &request);
    void hello(QWebSocket *socket, Page &page, const QJsonObject &message);
    void pressFrom(QWebSocket *socket, Page &page, const QString &word);
    void unpaired(QWebSocket *socket, const QString &reason);
    bool withinPressRate(const Page &page);

    QHostAddress listenAddress;
    quint16 listenPort;
    AllowList allowed;
    PhonePairing &pairing;
    Press press;
    LogLine log;
    QTcpServer server;
    QWebSocketServer webSockets;
    // Every connection open now, by its address, until its socket is gone.
    QHash<QObject *, QHostAddress> open;
    QSet<QObject *> waitingForHead;
    QSet<QString> limitLogged;
    QHash<QWebSocket *, Page> pages;
    QHash<QString, PressLimit> pressLimits;
    QElapsedTimer clock;
};
