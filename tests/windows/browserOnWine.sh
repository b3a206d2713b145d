#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The browser tests against tolvane-receiver.exe on Wine: Linux's headless
# Chromium on one side, the Windows program on the other, over 127.0.0.1.
# Run through wineRun.sh --shell, so that every receiver and test window
# of one case shares one throwaway prefix (and so one Win32 desktop, where
# the receiver's keys reach the test window).
#
#   browserOnWine.sh tst_browserRemote.py tolvane-receiver.exe win32KeyWatcher.exe [test options]
#
# The test starts "the receiver" and "the watcher" as programs of their
# own: this script itself stands in for both (TOLVANE_ON_WINE_AS says which).
set -euo pipefail

case "${TOLVANE_ON_WINE_AS:-}" in
receiver)
  # The receiver keeps its files in Local AppData: there, the folder that
  # the test gave it as its settings folder.
  if [ -n "${XDG_CONFIG_HOME:-}" ]; then
    "$WINE" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
      /v 'Local AppData' /t REG_EXPAND_SZ /d "Z:${XDG_CONFIG_HOME//\//\\}" /f >/dev/null 2>&1
  fi
  # Its QR code, in ASCII on Windows, as the test reads it; a stop sent
  # to this stand-in goes on to the receiver.
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  "$WINE" "$TOLVANE_ON_WINE_RECEIVER" "$@" >"$fifo" 2>&1 &
  receiver=$!
  trap 'kill -TERM "$receiver" 2>/dev/null || true' TERM INT HUP
  /usr/bin/python3 "$(dirname "$0")/halfBlockQr.py" <"$fifo" &
  filter=$!
  status=0
  while kill -0 "$receiver" 2>/dev/null; do
    wait "$receiver" && status=0 || status=$?
  done
  wait "$filter" || true
  rm -f "$fifo"
  exit "$status"
  ;;
watcher)
  # The test names its display first; the rest is the watcher's.
  display="$1"
  shift
  DISPLAY="$display" exec "$WINE" "$TOLVANE_ON_WINE_WATCHER" "$@"
  ;;
esac

script="$1" receiver="$2" watcher="$3"
shift 3
self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Named as the programs they stand for: the test knows a Windows receiver
# by its name.
for role in tolvane-receiver.exe win32KeyWatcher.exe; do
  case "$role" in tolvane-receiver.exe) as=receiver ;; *) as=watcher ;; esac
  printf '#!/bin/sh\nTOLVANE_ON_WINE_AS=%s exec bash "%s" "$@"\n' "$as" "$self" >"$work/$role"
  chmod +x "$work/$role"
done
export TOLVANE_ON_WINE_RECEIVER="$receiver" TOLVANE_ON_WINE_WATCHER="$watcher"
/usr/bin/python3 "$script" --receiver "$work/tolvane-receiver.exe" --watcher "$work/win32KeyWatcher.exe" "$@"
