#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Runs a test with TOLVANE_FULL_DISK naming a folder on a file system of
# 256 KiB of its own (a tmpfs, in a mount namespace of its own), which the
# test fills. Nothing outside is touched. Exits 77 (skipped) where that
# cannot be made.
# Usage: onFullDisk.sh COMMAND [ARGUMENT...]
set -eu
if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
    echo "SKIP: a file system of the test's own needs root and unshare"
    exit 77
fi
folder=$(mktemp -d)
status=0
TOLVANE_FULL_DISK="$folder" unshare -m sh -c '
    mount --make-rprivate / 2>/dev/null
    mount -t tmpfs -o size=256k,mode=0700 tolvane-full "$TOLVANE_FULL_DISK" || exit 77
    exec "$@"' sh "$@" || status=$?
rmdir "$folder"
exit $status
