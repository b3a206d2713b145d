// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "receiver/core/ProgramBindings.h"
#include "receiver/core/ReceiverOptions.h"
#include "receiver/core/TrustList.h"
#include "receiver/core/WordRateLimit.h"
#include "receiver/core/WordReader.h"
#include "receiver/core/addressTexts.h"
#include "receiver/core/listenOrThrow.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <array>
#include <functional>

class KeyMaker;
class QTcpSocket;

enum class TrustAnswer { AllowOnce, Always, Refuse };
// What becomes of a new remote from an allowed address.
enum class Admission { Steer, Ask, Refuse };

// Accepts the remote's connection and does what each of its words asks.
// One remote at a time: a trusted connection replaces the current one, so
// that a remote whose network dropped comes back at once; one that is not
// trusted yet is held, its words dropped, until the user answers. With no
// trusted remote and nobody to ask, every allowed peer is trusted. Never
// writes to a connection.
//
// The console and the window share it; the window observes its signals.
// The browser remote's presses, from phones that paired, come through press().
class Receiver : public QObject
{
    Q_OBJECT

  public:
    // A held "command1" waits this long for the byte that may make it
    // "command10" to "command12".
    static constexpr int holdMilliseconds = 20;
    // Strangers waiting for an answer at one time; more are turned away.
    static constexpr int maxWaiting = 8;

    using LogLine = std::function<void(const QString &peer, const QString &text)>;

    Receiver(const ReceiverOptions &options, const ProgramBindings &bindings, KeyMaker &keys, LogLine log,
             QObject *parent = nullptr);
    ~Receiver() override;

    // The trusted remotes, and whether someone is there to ask about the
    // others. Before listen().
    void setTrust(const TrustList &list, bool asking);

    // Throws ListenFailure.
    void listen();
    // The end: nothing listens any more, the remote and the strangers are
    // let go, and no word of theirs makes a key.
    void close();
    quint16 port() const { return server.serverPort(); }
    QHostAddress address() const { return server.serverAddress(); }
    bool hasRemote() const { return !connection.isNull(); }
    // "192.168.1.23" and since when it steers; empty without a remote.
    QString remoteAddress() const;
    QDateTime remoteSince() const { return since; }
    // No trusted list and nobody to ask: any allowed peer steers.
    bool openToAll() const { return trustList.isEmpty() && !asking; }
    const TrustList &trust() const { return trustList; }
    // The strangers waiting for an answer, oldest first.
    QStringList waiting() const;

    // Keys are not made while paused; the remote stays connected.
    void setPaused(bool on);
    bool paused() const { return isPaused; }

    // The user's answer about a stranger. Throws TolvaneError when Always
    // cannot be written down; the remote is let in all the same.
    void answer(const QString &address, TrustAnswer answer);
    // The question about a stranger closed unanswered: its connection is
    // let go, not refused, so that it is asked about again when it comes back.
    void letGo(const QString &address);
    // The rules for a new remote from an allowed address.
    Admission admission(const QHostAddress &address) const;

    // A lasting trust taken back; a remote from there is closed. Throws
    // TolvaneError when the settings file cannot be written.
    void removeTrust(const QString &address);

    // One press of the command table's row, from a remote already let in:
    // made, or not while paused, and logged and reported.
    void press(const QString &source, std::size_t row);

  signals:
    // A remote came or went; replaced is the address of the one it took
    // over from, if any.
    void remoteChanged(const QString &replaced);
    void pressHandled(const QString &source, std::size_t row, const QString &outcome);
    void promptNeeded(const QString &address);
    // The stranger left or was answered: no need to ask any more.
    void promptWithdrawn(const QString &address);
    void answered(const QString &address, TrustAnswer answer);
    void trustChanged();

  private:
    struct Held
    {
        QString address;
        QString peer;
        QPointer<QTcpSocket> socket;
        bool dropLogged = false;
    };

    void server_newConnection();
    void connection_readyRead();
    void connection_disconnected();
    void held_readyRead();
    void held_disconnected();
    void holdTimer_timeout();
    void dropTimer_timeout();
    void accept(QTcpSocket *socket, const QString &peer);
    void hold(QTcpSocket *socket, const QString &peer);
    Held takeHeld(const QString &address);
    void refuse(QTcpSocket *socket, const QString &peer, const QString &why);
    void readWords();
    // What a press made, and its line, for when its keys have left.
    struct Report
    {
        std::size_t row;
        QString line;
        QString outcome;
    };

    bool withinLimit();
    void word(std::size_t row);
    void words();
    Report make(std::size_t row);
    void report(const QString &source, const Report &done);
    void logDropped();
    void dropConnection();
    void learnFront(const std::vector<std::string> &front);

    ReceiverOptions options;
    ProgramBindings bindings;
    KeyMaker &keys;
    LogLine log;
    TrustList trustList;
    bool asking = false;
    bool isPaused = false;
    QTcpServer server;
    QPointer<QTcpSocket> connection;
    QString peer;
    // The remote's address as its trust and its word limit are filed under.
    QString remoteKey;
    QDateTime since;
    WordReader reader;
    WordRateLimit limit;
    // The limits of remotes that went, by address.
    static constexpr int maxSpentLimits = 64;
    QHash<QString, WordRateLimit> spentLimits;
    QElapsedTimer clock;
    QTimer dropTimer;
    bool garbageLogged = false;
    QTimer holdTimer;
    std::vector<std::size_t> rows;
    std::vector<Report> reports;
    // What one read takes from the connection: no text made for it.
    std::array<char, 16384> chunk{};
    QList<Held> held;
    // What a press means for the program in front and what its line says,
    // worked out once for each button until another program comes to the
    // front: a word then costs no search through the bindings and no text
    // put together.
    struct Front
    {
        bool known = false;
        std::vector<std::string> names;
        const ProgramBinding *program = nullptr;
        QString to;
        QString own;
        std::array<QString, 12> made;
        std::array<QString, 12> madeLine;
    };
    Front front;
};
