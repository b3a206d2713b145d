#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The receiver's window on Wine, on Windows' own platform, under an Xvfb of
# this test's own: it shows, and a connection from loopback that it does not
# know brings up the question whether to let it steer. Run through
# wineRun.sh --shell.
#
#   smokeReceiver.sh tolvane-receiver.exe
set -euo pipefail
exe="$1"
. "$(dirname "$0")/smokeOnXvfb.sh" xdotool python3
windows() { xdotool search --onlyvisible --name '^Tolvane Receiver$' 2>/dev/null | wc -l; }

# A port that was free a moment ago, on loopback.
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
"$WINE" "$exe" --listen "127.0.0.1:$port" >"$work/receiver.log" 2>&1 &
pids+=($!)
timeout 120 xdotool search --sync --onlyvisible --name '^Tolvane Receiver$' >/dev/null 2>&1 ||
  fail "the window did not show"
echo "the window shows on $DISPLAY"
[ "$(windows)" -eq 1 ] || fail "$(windows) windows show before anything connected"

for _ in $(seq 100); do
  exec 3<>"/dev/tcp/127.0.0.1/$port" 2>/dev/null && break
  sleep 0.2
done
printf command1 >&3 || fail "nothing listens on port $port"
for _ in $(seq 300); do
  [ "$(windows)" -ge 2 ] && break
  sleep 0.1
done
[ "$(windows)" -ge 2 ] || fail "no question came up for the connection from 127.0.0.1"
echo "the question whether 127.0.0.1 may steer came up"
