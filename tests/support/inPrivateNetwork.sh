#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Runs a test in a network namespace of its own, whose only interface is
# loopback with one more address that stands for the slideshow computer's
# address on its network: what the test connects to stays in the namespace.
# Where no namespace can be made, runs the test as it is; it then skips what
# needs that address.
# Usage: inPrivateNetwork.sh ADDRESS/PREFIX COMMAND [ARGUMENT...]
set -eu
address=$1
shift
if command -v unshare >/dev/null && command -v ip >/dev/null &&
    unshare -rn true 2>/dev/null; then
    TOLVANE_TEST_NETWORK_ADDRESS=${address%/*} exec unshare -rn sh -c '
        ip link set lo up && ip addr add "$1" dev lo || exit 1
        shift
        exec "$@"' sh "$address" "$@"
fi
echo "no network namespace here: the address shown is not tried"
exec "$@"
