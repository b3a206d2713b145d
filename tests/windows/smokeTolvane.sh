#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The real program on Wine, under an Xvfb of this test's own: its window
# shows, and keys typed into it connect to a loopback peer that this test
# runs and deliver "command1". Run through wineRun.sh --shell.
#
#   smokeTolvane.sh tolvane.exe smokePeer
set -euo pipefail
exe="$1"
peer="$2"
. "$(dirname "$0")/smokeOnXvfb.sh" xdotool

"$peer" command1 180 >"$work/port" 2>"$work/peer.log" &
peerPid=$!
pids+=("$peerPid")
waitFor "$work/port" '[0-9]' 10 || fail "the peer did not start"
port="$(head -1 "$work/port")"

"$WINE" "$exe" >"$work/tolvane.log" 2>&1 &
pids+=($!)
# There is no window manager: events go to the window itself, by its id.
window="$(timeout 120 xdotool search --sync --onlyvisible --name '^Tolvane$' 2>/dev/null | head -1)" \
  || fail "the window did not show"
[ -n "$window" ] || fail "the window did not show"
# A box that says Qt could not start has the same title: the main window is
# 8430 twips, 562 pixels, wide.
width="$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')"
[ "${width:-0}" -ge 550 ] || fail "window $window is $width pixels wide: not the main window"
echo "window $window shows on $DISPLAY, $width pixels wide"
sleep 1

keys() { xdotool key --window "$window" --delay 150 "$@" 2>>"$work/xdotool.log"; }
typeText() { xdotool type --window "$window" --delay 60 "$1" 2>>"$work/xdotool.log"; }
# Focus starts on Connect; Tab goes to the address, then to the port.
keys Tab ctrl+a
typeText 127.0.0.1
keys Tab ctrl+a
typeText "$port"
keys alt+c
waitFor "$work/peer.log" connected 30 || fail "Connect did not reach the peer"
keys alt+f
wait "$peerPid" || fail "the peer did not receive command1"
echo "the peer received command1"
