// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHostAddress>
#include <QStringList>

// The addresses to type into the remote for a receiver bound there: this
// computer's own on the network, IPv4 first; loopback only when there is
// nothing else, since a remote on another computer cannot reach it.
QStringList addressesToType(const QHostAddress &bound);
