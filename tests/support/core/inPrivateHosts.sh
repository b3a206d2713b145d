#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Runs a test with one more name for 127.0.0.1, seen only by that test: a
# hosts file of its own, bound over /etc/hosts in a private mount namespace.
# Exits 77 (skipped) where that cannot be made, before anything is looked up.
# Usage: inPrivateHosts.sh NAME COMMAND [ARGUMENT...]
set -eu
name=$1
shift
if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
    echo "SKIP: a private /etc/hosts needs root and unshare"
    exit 77
fi
hosts=$(mktemp)
trap 'rm -f "$hosts"' EXIT
# The system's own entries stay, localhost among them: nothing may fall
# through to a name server.
cat /etc/hosts >"$hosts"
printf '127.0.0.1 %s\n' "$name" >>"$hosts"
TOLVANE_TEST_PRIVATE_NAME=$name unshare -m sh -c '
    mount --bind "$1" /etc/hosts || exit 77
    shift
    exec "$@"' sh "$hosts" "$@" || exit $?
