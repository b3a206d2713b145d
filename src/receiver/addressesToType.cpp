// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/addressesToType.h"

#include "receiver/allowList.h"

#include <QNetworkInterface>
#include <algorithm>

// Turns the address a receiver is bound to into texts. A specific address comes back alone in its
// plain form, while a wildcard is expanded into the addresses of the interfaces, sorted into
// loopback and the rest.
QStringList addressesToType(const QHostAddress &bound)
{
    if (bound != QHostAddress(QHostAddress::Any) && bound != QHostAddress(QHostAddress::AnyIPv6)
        && bound != QHostAddress(QHostAddress::AnyIPv4))
        return {plainAddress(bound).toString()};
    const bool ipv4Only = bound == QHostAddress(QHostAddress::AnyIPv4);
    QStringList network;
    QStringList loopback;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (ipv4Only && address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        QHostAddress plain(address);
        // Otherwise fe80::1 could come out with this computer's interface name behind it, which
        // means nothing elsewhere.
        plain.setScopeId(QString());
        (address.isLoopback() ? loopback : network) << plain.toString();
    }
    // Stable, so that each family keeps the order the system gave.
    std::stable_partition(network.begin(), network.end(),
                          [](const QString &text) { return !text.contains(QLatin1Char(':')); });
    return network.isEmpty() ? loopback : network;
}
