// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "receiver/core/Receiver.h"
#include "receiver/core/ReceiverOptions.h"
#include "support/core/FakeKeyMaker.h"

#include <QHostAddress>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>

// A receiver in this process on 127.0.0.1 at a free port, a fake key maker
// behind it, its log kept as lines, and its settings file in a folder of the
// rig's own. Remotes come over real sockets from loopback addresses. Set the
// options before start(); start() again is a restart, with the same keys,
// log and folder.
class ReceiverRig
{
  public:
    ReceiverRig();
    ReceiverRig(const ReceiverRig &) = delete;
    ReceiverRig &operator=(const ReceiverRig &) = delete;
    ~ReceiverRig();

    // Outlives the receiver: tests keep their other files here too.
    QTemporaryDir folder;
    ReceiverOptions options;
    // Someone is there to answer about strangers, as the window is.
    bool asking = false;
    FakeKeyMaker keys;
    // Makes the keys instead of the fake, when a test gives one.
    KeyMaker *otherKeys = nullptr;
    // "127.0.0.1:50432  command2 Back: PgUp", as the console writes them.
    QStringList logLines;
    std::unique_ptr<Receiver> receiver;

    // Where the receiver reads and writes its trusted remotes.
    QString settingsPath() const;

    // Ends the receiver there is, then makes one with the options, trusting
    // what the settings file and options.trusted say, and listens. Throws
    // ListenFailure.
    void start();

    // A connection from the address given (none: wherever the system picks)
    // to the receiver's address, or to loopback when it listens on every
    // address; to another address or port where the test says. Connected,
    // unless a warning says why not.
    std::unique_ptr<QTcpSocket> connectFrom(const QHostAddress &from, const QHostAddress &to = QHostAddress(),
                                            quint16 port = 0) const;

    // What the fake was asked to make: "PgUp", "Media Play", "window 1".
    QStringList madeTexts() const;
    // The log lines that hold part.
    int logCount(const QString &part) const;
    // The whole log, for a failure's message.
    QString logText() const;
    // Writes a line as the receiver does: for another door beside it.
    void log(const QString &peer, const QString &text);
};
