// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/allowList.h"

#include <QStringList>

// Reads address ranges from text and tests peers against them. parseRange turns a text into a
// network address and a prefix length, add stores it, and allows goes through the stored ranges
// after plainAddress has brought the peer to a comparable form. An empty list lets nobody in.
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

AllowList AllowList::localNetworks()
{
    AllowList list;
    // The parse result is dereferenced unchecked, so each literal has to be a valid range.
    for (const char *range : {"127.0.0.0/8", "10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16",
                              "169.254.0.0/16", "::1/128", "fc00::/7", "fe80::/10"})
        list.add(*parseRange(QLatin1String(range)));
    return list;
}

std::optional<AllowList::Range> AllowList::parseRange(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype slash = trimmed.indexOf(QLatin1Char('/'));
    const QString addressText = slash < 0 ? trimmed : trimmed.left(slash);
    QHostAddress address;
    // QHostAddress takes a few forms that nobody means here ("1" or a scope id).
    if (addressText.contains(QLatin1Char('%')) || !address.setAddress(addressText))
        return std::nullopt;
    if (address.protocol() == QAbstractSocket::IPv4Protocol && addressText.count(QLatin1Char('.')) != 3)
        return std::nullopt;
    const int maxLength = address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128;
    // Without a slash the range is one address: /32 or /128.
    int length = maxLength;
    if (slash >= 0) {
        const QString lengthText = trimmed.mid(slash + 1);
        bool ok = false;
        length = lengthText.toInt(&ok);
        // The digit test refuses a sign, as toInt would take "+8".
        if (!ok || lengthText.isEmpty() || !lengthText.at(0).isDigit() || length < 0 || length > maxLength)
            return std::nullopt;
    }
    // Normalise the host bits away, so that the list reads as ranges.
    const Range parsed =
        QHostAddress::parseSubnet(address.toString() + QLatin1Char('/') + QString::number(length));
    if (parsed.first.isNull())
        return std::nullopt;
    return parsed;
}

bool AllowList::allows(const QHostAddress &peer) const
{
    const QHostAddress plain = plainAddress(peer);
    for (const Range &range : ranges)
        if (plain.isInSubnet(range))
            return true;
    return false;
}

QString AllowList::text() const
{
    QStringList texts;
    for (const Range &range : ranges)
        texts << range.first.toString() + QLatin1Char('/') + QString::number(range.second);
    return texts.join(QStringLiteral(", "));
}
