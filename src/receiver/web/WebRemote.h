// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "receiver/core/AllowList.h"
#include "receiver/core/WordRateLimit.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QSize>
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
    // Connections that have not shown a device key; when they are full,
    // the oldest of them makes room. A page that has shown its key is
    // counted apart, so that strangers never keep a paired phone out.
    static constexpr int maxConnectionsPerAddress = 8;
    static constexpr int maxConnections = 64;
    static constexpr int maxKnownConnections = 64;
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

    // The presenter's console: moves of the pointer at most this often
    // from one page, and a phone that has not taken in this much of the
    // pictures before is sent no new one.
    static constexpr int pointsPerSecond = 120;
    static constexpr qint64 maxPictureBacklog = 256 * 1024;
    // The paired pages in front now, which the screen's picture is for.
    int pagesLooking() const;
    // Whether the screen is shown on the phones; off, the pages in front
    // say how to turn it on. Never called, the pages have no console.
    void setScreenShown(bool on);
    // The screen's picture, for every paired page in front.
    void sendPicture(const QByteArray &jpeg, const QString &description, QSize size, quint64 number);

    // Whether a Host header names this server by one of this computer's
    // addresses, in its plain form, or localhost, and its port. Other names
    // are refused: a page elsewhere could make its own name point here.
    bool isOwnHost(const QByteArray &host, const QHostAddress &local) const;

    // A word that a paired page signs: a press or a word of the console,
    // its counter as the message has it, and its MAC.
    struct SignedWord
    {
        QString word;
        double n = -1;
        QByteArray mac;
    };

  signals:
    // The pointer: a finger at that point of the screen, as fractions of
    // its width and height; the finger lifted.
    void pointed(QPointF fraction);
    void lifted();
    void lookingChanged(int pages);
    // A phone's page connected or went, paired or not.
    void pagesChanged();
    // A page that is not paired is open: someone is there to pair it.
    void pairingWanted();

  private:
    struct Page
    {
        QString peer;
        QHostAddress address;
        QObject *tcp = nullptr;
        QByteArray challenge;
        QString phoneId;
        QByteArray key;
        QString name;
        quint64 counter = 0;
        bool wrongMacLogged = false;
        bool looking = false;
        qint64 pointSecond = 0;
        int points = 0;
        bool replayLogged = false;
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
    void upgraded_readyRead();
    void upgraded_readDone();
    void webSockets_newConnection();
    void page_textMessageReceived(const QString &message);
    void page_binaryMessageReceived(const QByteArray &message);
    void page_disconnected();
    void pairing_phoneRemoved(const QString &id);

    bool admit(QTcpSocket *socket, const QString &peer);
    void makeRoom(const QHostAddress &address, bool fromThere);
    void answer(QTcpSocket *socket, const HttpRequest &request);
    void refuse(QTcpSocket *socket, int status, const QString &why);
    void upgrade(QTcpSocket *socket, const HttpRequest &request);
    void pairFrom(QWebSocket *socket, Page &page, const QJsonObject &message);
    void hello(QWebSocket *socket, Page &page, const QJsonObject &message);
    void pressFrom(QWebSocket *socket, Page &page, const SignedWord &signedPress);
    void unpaired(QWebSocket *socket, const QString &reason, qint64 waitMilliseconds = 0);
    void known(Page &page);
    bool signedBy(QWebSocket *socket, Page &page, const SignedWord &signedWord, const QString &what);
    void consoleFrom(QWebSocket *socket, Page &page, const SignedWord &signedWord);
    bool withinPointRate(Page &page);
    void showScreenTo(QWebSocket *socket);
    bool withinPressRate(const Page &page);

    QHostAddress listenAddress;
    quint16 listenPort;
    AllowList allowed;
    PhonePairing &pairing;
    Press press;
    LogLine log;
    QTcpServer server;
    QWebSocketServer webSockets;
    // Every connection open now, by its address, until its socket is gone,
    // and in the order they came those that have not shown a key.
    QHash<QObject *, QHostAddress> open;
    QList<QObject *> strangers;
    QSet<QObject *> knownSockets;
    QHash<QString, QObject *> upgrading;
    // Where each upgraded socket's frames stand, to close one that sends a
    // frame unmasked: the stream offsets of the bytes not yet read by Qt's
    // WebSocket, of the end of what was looked at, and of the next frame.
    struct FrameWatch
    {
        qint64 start = 0;
        qint64 peekEnd = 0;
        qint64 next = 0;
    };
    QHash<QObject *, FrameWatch> frames;
    QSet<QObject *> waitingForHead;
    QSet<QString> limitLogged;
    QHash<QWebSocket *, Page> pages;
    QHash<QString, PressLimit> pressLimits;
    QElapsedTimer clock;
    struct ScreenPictureMessage
    {
        QByteArray jpeg;
        QString description;
        QSize size;
        quint64 number = 0;
    };
    ScreenPictureMessage picture;
    bool screenShown = false;
    bool consoleOpen = false;
};
