// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/addressesToType.h"

#include "receiver/core/AllowList.h"

#include <QStringList>

QString addressesToType(const QHostAddress &bound, const QList<QHostAddress> &own)
{
    const bool everyAddress = bound == QHostAddress(QHostAddress::Any);
    if (!everyAddress && bound != QHostAddress(QHostAddress::AnyIPv6)
        && bound != QHostAddress(QHostAddress::AnyIPv4))
        return plainAddress(bound).toString();
    const bool ipv4Only = bound == QHostAddress(QHostAddress::AnyIPv4);
    const bool ipv6Only = bound == QHostAddress(QHostAddress::AnyIPv6);
    QStringList ipv4;
    QStringList ipv6;
    QStringList loopback;
    for (const QHostAddress &address : own) {
        const bool isIPv4 = address.protocol() == QAbstractSocket::IPv4Protocol;
        if ((ipv4Only && !isIPv4) || (ipv6Only && isIPv4))
            continue;
        const QString text = plainAddress(address).toString();
        if (address.isLoopback())
            loopback << text;
        else if (!isIPv4 && address.isLinkLocal())
            continue;
        else
            (isIPv4 ? ipv4 : ipv6) << text;
    }
    const QStringList typeable = ipv4 + ipv6;
    return (typeable.isEmpty() ? loopback : typeable).join(QStringLiteral(", "));
}
