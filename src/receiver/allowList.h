// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The peers that may connect, as address ranges. An IPv4 peer that reaches
// an IPv6 socket (::ffff:10.0.0.5) is matched as the IPv4 address it is.
class AllowList
{
  public:
    using Range = QPair<QHostAddress, int>;

    // Loopback, link-local and the private ranges: the same network, and
    // nothing from the internet.
    static AllowList localNetworks();
    // "192.168.0.0/16", "fe80::/10", or one address for just that address;
    // nullopt when the text is no such range.
    static std::optional<Range> parseRange(const QString &text);

    void add(const Range &range) { ranges.append(range); }
    bool allows(const QHostAddress &peer) const;
    QString text() const;

  private:
    QList<Range> ranges;
};

// The address as a person types it: IPv4 for a mapped IPv4 address.
QHostAddress plainAddress(const QHostAddress &address);
