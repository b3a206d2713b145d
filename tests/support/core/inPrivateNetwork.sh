#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Runs a test in a network namespace of its own, whose only interface is
# loopback with more addresses on it: the first stands for the slideshow
# computer's address on its network, the next for remotes on that network.
# What the test connects to stays in the namespace. Where no namespace can
# be made, runs the test as it is; it then skips what needs those addresses.
# Usage: inPrivateNetwork.sh ADDRESS/PREFIX[,ADDRESS/PREFIX...] COMMAND [ARGUMENT...]
set -eu
addresses=$1
shift
if command -v unshare >/dev/null && command -v ip >/dev/null &&
    unshare -rn true 2>/dev/null; then
    plain=$(echo "$addresses" | tr ',' '\n' | sed 's|/.*||' | tr '\n' ' ')
    TOLVANE_TEST_NETWORK_ADDRESSES=${plain% } exec unshare -rn sh -c '
        ip link set lo up || exit 1
        for address in $(echo "$1" | tr "," " "); do
            ip addr add "$address" dev lo || exit 1
        done
        shift
        exec "$@"' sh "$addresses" "$@"
fi
echo "no network namespace here: the addresses shown are not tried"
exec "$@"
