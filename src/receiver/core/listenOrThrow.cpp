// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/listenOrThrow.h"

#include "receiver/core/addressTexts.h"

#include <QTcpServer>

void listenOrThrow(QTcpServer &server, const QHostAddress &address, quint16 port, const QString &door,
                   const QString &whenTaken)
{
    if (server.listen(address, port))
        return;
    const QString cannot = door + QStringLiteral("cannot listen on %1: ").arg(listeningText(address, port));
    switch (server.serverError()) {
    case QAbstractSocket::AddressInUseError:
        throw ListenFailure{3, cannot + QStringLiteral("the port is taken") + whenTaken};
    case QAbstractSocket::SocketAccessError:
        throw ListenFailure{3, cannot + QStringLiteral("not allowed (ports below 1024 are for the system)")};
    case QAbstractSocket::SocketAddressNotAvailableError:
        throw ListenFailure{
            4, cannot + QStringLiteral("%1 is not an address of this computer").arg(address.toString())};
    default:
        throw ListenFailure{1, cannot + server.errorString()};
    }
}
