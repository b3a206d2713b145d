#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Installs the build under a prefix of its own, staged in a temporary
# folder, and checks that every file lands under that prefix and that the
# systemd unit starts the receiver from there.
#   installUnderPrefix.sh build-folder
set -eu
build=$1
stage=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-install.XXXXXX")
trap 'rm -rf "$stage"' EXIT
prefix=/opt/tolvane-prefix-test
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null
outside=$(cd "$stage" && find . ! -type d | sed 's|^\.||' | grep -v "^$prefix/" || true)
if [ -n "$outside" ]; then
  echo "installed outside $prefix:" >&2
  echo "$outside" >&2
  exit 1
fi
unit="$stage$prefix/lib/systemd/user/tolvane-receiver.service"
grep -qx "ExecStart=$prefix/bin/tolvane-receiver --no-window" "$unit" || {
  echo "the unit does not start $prefix/bin/tolvane-receiver --no-window:" >&2
  grep '^ExecStart' "$unit" >&2 || true
  exit 1
}
[ -x "$stage$prefix/bin/tolvane-receiver" ]
