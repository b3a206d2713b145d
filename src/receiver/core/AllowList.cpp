// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/AllowList.h"

#include <QNetworkInterface>
#include <algorithm>

namespace {

// ::ffff:a.b.c.d, the form an IPv4 peer takes on an IPv6 socket.
QHostAddress mappedForm(quint32 ipv4)
{
    Q_IPV6ADDR bytes{};
    bytes[10] = 0xff;
    bytes[11] = 0xff;
    for (int i = 0; i < 4; ++i)
        bytes[12 + i] = static_cast<quint8>(ipv4 >> (24 - 8 * i));
    return QHostAddress(bytes);
}

bool isMapped(const QHostAddress &address)
{
    // The first 96 bits are fixed in a mapped address, and the last 32 hold the IPv4 address.
    return address.protocol() == QAbstractSocket::IPv6Protocol
           && address.isInSubnet(QHostAddress(QStringLiteral("::ffff:0:0")), 96);
}

QString rangeText(const AllowList::Range &range)
{
    return range.first.toString() + QLatin1Char('/') + QString::number(range.second);
}

} // namespace

AllowList AllowList::localNetworks()
{
    AllowList list;
    // The parse result is dereferenced unchecked, so each literal has to pass all the tests in
    // parseRange.
    for (const char *range : {"127.0.0.0/8", "10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16",
                              "169.254.0.0/16", "::1/128", "fc00::/7", "fe80::/10"})
        list.add(*parseRange(QLatin1String(range)));
    list.addOwnNetworks();
    return list;
}

// By hand, not by a pattern: the pattern's library and its compiled form
// would be loaded and kept for this alone, at every start.
QString AllowList::leadingZeroPart(const QString &text)
{
    // Only the dotted parts: in IPv6 "0db8" is plain hexadecimal.
    const QString address = text.section(QLatin1Char('/'), 0, 0);
    const qsizetype lastColon = address.lastIndexOf(QLatin1Char(':'));
    const QStringView dotted = QStringView(address).mid(lastColon + 1);
    if (!dotted.contains(QLatin1Char('.')))
        return QString();
    for (const QStringView part : dotted.split(QLatin1Char('.'))) {
        const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
        if (part.size() > 1 && part.front() == QLatin1Char('0')
            && std::all_of(part.begin(), part.end(), isDigit))
            return part.toString();
    }
    return QString();
}

std::optional<AllowList::Range> AllowList::parseRange(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype slash = trimmed.indexOf(QLatin1Char('/'));
    const QString addressText = slash < 0 ? trimmed : trimmed.left(slash);
    QHostAddress address;
    // QHostAddress takes a few forms that nobody means here ("1" or a scope id).
    if (addressText.contains(QLatin1Char('%')) || !leadingZeroPart(addressText).isEmpty()
        || !address.setAddress(addressText))
        return std::nullopt;
    if (address.protocol() == QAbstractSocket::IPv4Protocol && addressText.count(QLatin1Char('.')) != 3)
        return std::nullopt;
    const int maxLength = address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128;
    int length = maxLength;
    if (slash >= 0) {
        const QString lengthText = trimmed.mid(slash + 1);
        bool ok = false;
        length = lengthText.toInt(&ok);
        // toInt would take "+8" and "08". The digit test refuses the first and the last test the
        // second, while a single "0" stays valid.
        if (!ok || lengthText.isEmpty() || !lengthText.at(0).isDigit() || length < 0 || length > maxLength
            || (lengthText.size() > 1 && lengthText.at(0) == QLatin1Char('0')))
            return std::nullopt;
    }
    // A mapped IPv4 range is matched as the IPv4 range it stands for.
    if (isMapped(address) && length >= 96) {
        address = QHostAddress(address.toIPv4Address());
        length -= 96;
    }
    // Normalise the host bits away, so that the list reads as ranges.
    const Range parsed =
        QHostAddress::parseSubnet(address.toString() + QLatin1Char('/') + QString::number(length));
    if (parsed.first.isNull())
        return std::nullopt;
    return parsed;
}

// Asks the system on each call and keeps nothing, so a network joined later is found without a
// restart.
QList<AllowList::Range> AllowList::ownNetworkRanges()
{
    QList<Range> own;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        if (!(interface.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            // A negative length means that the netmask is unknown, so no range can be made.
            if (entry.prefixLength() < 0)
                continue;
            QHostAddress ip = entry.ip();
            // Without the scope id, link-local addresses on two interfaces with a /64 prefix both
            // give fe80::/64, and the second is dropped as a duplicate.
            ip.setScopeId(QString());
            const Range range = QHostAddress::parseSubnet(ip.toString() + QLatin1Char('/')
                                                          + QString::number(entry.prefixLength()));
            if (!range.first.isNull() && !own.contains(range))
                own.append(range);
        }
    }
    return own;
}

bool AllowList::allows(const QHostAddress &peer) const
{
    const QHostAddress plain = plainAddress(peer);
    bool isIPv4 = false;
    const quint32 ipv4 = plain.toIPv4Address(&isIPv4);
    // The flag alone is not enough, since the conversion can succeed for an IPv6 address too.
    const bool plainIsIPv4 = isIPv4 && plain.protocol() == QAbstractSocket::IPv4Protocol;
    auto inRange = [&](const Range &range) {
        // An IPv6 range such as ::/0 holds the mapped forms of IPv4 peers too.
        return plain.isInSubnet(range)
               || (plainIsIPv4 && range.first.protocol() == QAbstractSocket::IPv6Protocol
                   && mappedForm(ipv4).isInSubnet(range));
    };
    for (const Range &range : ranges)
        if (inRange(range))
            return true;
    // Left until last because it queries the interfaces; a peer in a listed range has returned by
    // now.
    if (ownNetworks)
        for (const Range &range : ownNetworkRanges())
            if (inRange(range))
                return true;
    return false;
}

QString AllowList::text() const
{
    QStringList texts;
    for (const Range &range : ranges)
        texts << rangeText(range);
    if (ownNetworks) {
        // Those that a range above holds already go without saying.
        QStringList own;
        for (const Range &range : ownNetworkRanges())
            if (std::none_of(ranges.begin(), ranges.end(), [&](const Range &listed) {
                    return range.second >= listed.second && range.first.isInSubnet(listed);
                }))
                own << rangeText(range);
        texts << QStringLiteral("the networks this computer is on (now %1)")
                     .arg(own.isEmpty() ? QStringLiteral("none") : own.join(QStringLiteral(", ")));
    }
    return texts.join(QStringLiteral(", "));
}

QStringList AllowList::everyoneRanges() const
{
    QStringList everyone;
    for (const Range &range : ranges)
        if (range.second == 0)
            everyone << rangeText(range);
    return everyone;
}
