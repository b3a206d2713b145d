#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Runs a test with a small file system of its own, a tmpfs in a mount
# namespace of its own, named in TOLVANE_TEST_SMALL_DISK: the test fills it.
# Nothing outside the namespace sees it. Exits 77 (skipped) where that
# cannot be made.
# Usage: onFullDisk.sh COMMAND [ARGUMENT...]
set -eu
if ! command -v unshare >/dev/null; then
    echo "SKIP: a mount namespace needs unshare"
    exit 77
fi
disk=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-disk.XXXXXX")
trap 'rmdir "$disk"' EXIT
# As root a mount namespace will do; otherwise one in a user namespace.
user=
[ "$(id -u)" -eq 0 ] || user=-r
if ! unshare $user -m true 2>/dev/null; then
    echo "SKIP: no mount namespace can be made here"
    exit 77
fi
status=0
TOLVANE_TEST_SMALL_DISK=$disk unshare $user -m sh -c '
    mount -t tmpfs -o size=256k,mode=0700 tolvane-small "$TOLVANE_TEST_SMALL_DISK" || exit 77
    exec "$@"' sh "$@" || status=$?
exit $status
