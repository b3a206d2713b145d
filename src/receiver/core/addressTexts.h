// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

// How both doors write an address, for a person and for the log.

// The address as a person types it: IPv4 for a mapped IPv4 address, and
// no scope.
QHostAddress plainAddress(const QHostAddress &address);
// Bound to every address (IPv4, IPv6 or both) rather than to one.
bool isAnyAddress(const QHostAddress &address);
// How a peer is written in the log: 192.168.1.20:50432, or [fe80::1%eth0]:50432
// with the interface that a link-local address belongs to.
QString peerText(const QHostAddress &address, quint16 port);
// The address as a URL's host names it: 192.168.1.20, or [2001:db8::5].
QString hostText(const QHostAddress &address);
// Where a door listens, for its messages: "port 50001 of every address" or
// "192.168.1.20 port 50001".
QString listeningText(const QHostAddress &address, quint16 port);
// The addresses that a person can type into the remote on another computer
// to reach a receiver bound to this address, out of this computer's own:
// IPv4 first; no IPv6 link-local one, whose zone is the other computer's
// to know; loopback only when there is nothing else, 127.0.0.1 first.
QString addressesToType(const QHostAddress &bound, const QList<QHostAddress> &own);
