// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

// The addresses that a person can type into the remote on another computer
// to reach a receiver bound to this address, out of this computer's own:
// IPv4 first; no IPv6 link-local one, whose zone is the other computer's
// to know; loopback only when there is nothing else.
QString addressesToType(const QHostAddress &bound, const QList<QHostAddress> &own);
