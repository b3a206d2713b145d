// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/addressTexts.h"

#include <QStringList>

QHostAddress plainAddress(const QHostAddress &address)
{
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4 && address.protocol() == QAbstractSocket::IPv6Protocol)
        return QHostAddress(ipv4);
    QHostAddress plain(address);
    plain.setScopeId(QString());
    return plain;
}

bool isAnyAddress(const QHostAddress &address)
{
    return address == QHostAddress(QHostAddress::Any) || address == QHostAddress(QHostAddress::AnyIPv4)
           || address == QHostAddress(QHostAddress::AnyIPv6);
}

QString peerText(const QHostAddress &address, quint16 port)
{
    QHostAddress plain = plainAddress(address);
    plain.setScopeId(address.scopeId());
    const QString text = plain.toString();
    return (plain.protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + text + QLatin1Char(']')
                                                              : text)
           + QLatin1Char(':') + QString::number(port);
}

QString hostText(const QHostAddress &address)
{
    const QHostAddress plain = plainAddress(address);
    return plain.protocol() == QAbstractSocket::IPv6Protocol
               ? QLatin1Char('[') + plain.toString() + QLatin1Char(']')
               : plain.toString();
}

QString listeningText(const QHostAddress &address, quint16 port)
{
    return address == QHostAddress(QHostAddress::Any)
               ? QStringLiteral("port %1 of every address").arg(port)
               : QStringLiteral("%1 port %2").arg(address.toString()).arg(port);
}

QString addressesToType(const QHostAddress &bound, const QList<QHostAddress> &own)
{
    if (!isAnyAddress(bound))
        return plainAddress(bound).toString();
    const bool ipv4Only = bound == QHostAddress(QHostAddress::AnyIPv4);
    const bool ipv6Only = bound == QHostAddress(QHostAddress::AnyIPv6);
    QStringList ipv4;
    QStringList ipv6;
    QStringList loopback4;
    QStringList loopback6;
    for (const QHostAddress &address : own) {
        const bool isIPv4 = address.protocol() == QAbstractSocket::IPv4Protocol;
        if ((ipv4Only && !isIPv4) || (ipv6Only && isIPv4))
            continue;
        const QString text = plainAddress(address).toString();
        if (address.isLoopback())
            (isIPv4 ? loopback4 : loopback6) << text;
        else if (!isIPv4 && address.isLinkLocal())
            continue;
        else
            (isIPv4 ? ipv4 : ipv6) << text;
    }
    // Windows lists ::1 before 127.0.0.1; a person types IPv4 sooner.
    const QStringList typeable = ipv4 + ipv6;
    return (typeable.isEmpty() ? loopback4 + loopback6 : typeable).join(QStringLiteral(", "));
}
