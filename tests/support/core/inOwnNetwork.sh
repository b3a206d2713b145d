#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Runs a test in a network namespace of its own whose loopback interface
# also carries 198.51.100.1 and .2/24 (a range from public space, kept for
# documentation: a LAN numbered from public space) and the link-local
# fe80::1 and fe80::2. Nothing leaves the namespace. Exits 77 (skipped)
# where that cannot be made.
# Usage: inOwnNetwork.sh COMMAND [ARGUMENT...]
set -eu
if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null || ! command -v ip >/dev/null; then
    echo "SKIP: a network namespace needs root, unshare and ip"
    exit 77
fi
TOLVANE_TEST_OWN_NETWORK=1 unshare -n sh -c '
    ip link set lo up &&
        ip addr add 198.51.100.1/24 dev lo &&
        ip addr add 198.51.100.2/24 dev lo &&
        ip addr add fe80::1/64 dev lo nodad &&
        ip addr add fe80::2/64 dev lo nodad || exit 77
    exec "$@"' sh "$@" || exit $?
