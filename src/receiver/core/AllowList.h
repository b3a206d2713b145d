// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "receiver/core/addressTexts.h"

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// The peers that may connect, as address ranges. An IPv4 peer that reaches
// an IPv6 socket (::ffff:10.0.0.5) is matched as the IPv4 address it is,
// and an IPv4 range written in its mapped form (::ffff:10.0.0.0/104) is
// read as that IPv4 range.
class AllowList
{
  public:
    using Range = QPair<QHostAddress, int>;

    // Loopback, link-local, the private ranges and the networks this
    // computer is directly on (a LAN numbered from public space): the same
    // network, and nothing from the internet.
    static AllowList localNetworks();
    // "192.168.0.0/16", "fe80::/10", or one address for just that address;
    // nullopt when the text is no such range. A part with a leading zero
    // ("010") is refused: some programs read it as octal, others as decimal.
    static std::optional<Range> parseRange(const QString &text);
    // The first part of an IPv4 address in the text that begins with a 0,
    // such as "010" in "010.0.0.0/8"; empty when there is none.
    static QString leadingZeroPart(const QString &text);
    // The subnets of this computer's network interfaces, as they are now.
    static QList<Range> ownNetworkRanges();

    void add(const Range &range) { ranges.append(range); }
    // Also allow the networks this computer is on, read at each connection.
    void addOwnNetworks() { ownNetworks = true; }
    bool allows(const QHostAddress &peer) const;
    QString text() const;
    // "every IPv4 address" for each range that lets anyone connect.
    QStringList everyoneRanges() const;

  private:
    QList<Range> ranges;
    bool ownNetworks = false;
};
