// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/make/makeKeyMaker.h"
#include "receiver/core/AllowList.h"
#include "receiver/core/WordRateLimit.h"

#include <QHostAddress>
#include <QStringList>

// What the command line asks for.
struct ReceiverOptions
{
    QHostAddress address{QHostAddress::Any}; // Any: every address, IPv4 and IPv6
    quint16 port = 50001;
    AllowList allowed = AllowList::localNetworks();
    QList<QHostAddress> trusted;                          // --trust, on top of the settings file's
    int wordsPerSecond = WordRateLimit::defaultPerSecond; // 0: no limit
    bool noWindow = false;
    // The browser remote: on the --listen address, port 50002, unless told.
    bool web = true;
    bool webGiven = false;
    QHostAddress webAddress{QHostAddress::Any};
    quint16 webPort = 50002;
    bool pair = false;
    // The screen's picture for paired phones, on the console.
    bool screenToPhones = false;
    KeyRoute keyMaker = KeyRoute::Automatic; // --key-maker
    bool dryRun = false;
    bool printConfig = false;
    bool help = false;
    bool version = false;
};

// Throws TolvaneError with a message for the user when the command line is wrong.
ReceiverOptions parseReceiverOptions(const QStringList &arguments);
QString receiverHelpText();

// "192.168.1.20:50001", "[::1]:50001" or "*:50001" (every address). Throws
// TolvaneError for anything else; host names are refused, because the
// receiver listens on addresses of its own computer.
void parseListenAddress(const QString &text, QHostAddress &address, quint16 &port,
                        const QString &option = QStringLiteral("--listen"));
