// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHostAddress>
#include <QString>

class QTcpServer;

// Why listening failed, with the exit status that tells it apart.
struct ListenFailure
{
    int exitStatus;
    QString message;
};

// Both doors' way to listen: the server listens, or ListenFailure says why
// in words a user can act on, "<door>cannot listen on <where>: <why>".
// door: "" for the remote's door, "the browser remote " for the other;
// whenTaken: what to do about a port that is taken, after "the port is taken".
void listenOrThrow(QTcpServer &server, const QHostAddress &address, quint16 port, const QString &door,
                   const QString &whenTaken);
