#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Takes the README's and the metainfo's screenshots: the main window before
# and after Connect, and the About window. Tolvane runs on an X server of
# its own (Xvfb) against a loopback peer that this script runs, with a
# settings folder of its own; it types the peer's address and port before
# it presses Connect.
#
#   tools/screenshots.sh [path/to/tolvane] [output folder]
#
# QT_SCALE_FACTOR=2 tools/screenshots.sh build/tolvane /tmp/shots shows the
# windows on a high-DPI screen.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$here/build/tolvane}")
out=$(realpath -m "${2:-$here/docs/screenshots}")
mkdir -p "$out"
for tool in Xvfb xdotool import python3; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (make setup-packaging)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# An X server on a display it chooses itself.
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "screenshots: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# The slideshow computer's stand-in: accepts one connection on loopback,
# says so, and reads whatever comes until the other side closes.
python3 - "$work" <<'PEER' &
import socket, sys, os
work = sys.argv[1]
listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.bind(("127.0.0.1", 0))
listener.listen(1)
with open(os.path.join(work, "port.tmp"), "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(os.path.join(work, "port.tmp"), os.path.join(work, "port"))
listener.settimeout(60)
connection, _ = listener.accept()
open(os.path.join(work, "connected"), "w").close()
connection.settimeout(60)
with open(os.path.join(work, "received"), "wb") as received:
    try:
        while data := connection.recv(4096):
            received.write(data)
    except socket.timeout:
        pass
PEER
pids+=($!)
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")

mkdir -p "$work/config"
XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$program" >"$work/tolvane.log" 2>&1 &
pids+=($!)

window() {
  timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n1
}
# Waits until the window's picture stops changing, then keeps it.
shoot() {
  local id=$1 file=$2 previous="" current
  for _ in $(seq 50); do
    sleep 0.2
    current=$(import -window "$id" rgb:- | md5sum)
    [ "$current" = "$previous" ] && break
    previous=$current
  done
  import -window "$id" -strip "png:$file"
  echo "screenshots: $file ($(identify -format '%wx%h' "$file"))"
}

main=$(window '^Tolvane$')
[ -n "$main" ] || { echo "screenshots: the main window did not show" >&2; cat "$work/tolvane.log" >&2; exit 1; }
xdotool windowfocus --sync "$main"

# Focus starts on Connect; Tab leads to the address box, then the port box.
xdotool key --window "$main" Tab ctrl+a
xdotool type --window "$main" --delay 20 127.0.0.1
xdotool key --window "$main" Tab ctrl+a
xdotool type --window "$main" --delay 20 "$port"
xdotool key --window "$main" shift+Tab shift+Tab
shoot "$main" "$out/main-window.png"

xdotool key --window "$main" alt+c
for _ in $(seq 100); do [ -e "$work/connected" ] && break; sleep 0.1; done
[ -e "$work/connected" ] || { echo "screenshots: Connect reached no peer" >&2; exit 1; }
shoot "$main" "$out/main-window-connected.png"

# Help is the second menu: open File, move right, take its first item.
xdotool mousemove --window "$main" 12 8 click 1
sleep 0.3
xdotool key Right Down Return
about=$(window '^About Tolvane$')
[ -n "$about" ] || { echo "screenshots: the About window did not show" >&2; exit 1; }
shoot "$about" "$out/about-window.png"

# The receiver's window, waiting, asking and steered: its test takes them,
# under a window manager of its own and in a network namespace of its own.
TOLVANE_SCREENSHOTS="$out" sh "$here/tests/support/core/inOwnNetwork.sh" \
  "$(dirname "$program")/tests/receiver/tst_frmReceiverUnderXvfb" screenshots
