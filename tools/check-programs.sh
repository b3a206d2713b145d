#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# make check-programs: the receiver's built-in bindings against the real
# presentation programs. Installs evince, qpdfview, zathura and mupdf from
# Debian, starts each on a deck of its own under openbox on an Xvfb of this
# script's own, and drives it over loopback as the remote does: Start must
# fill the screen with the first slide, Forward show the second, Stop end
# the show, Minimize twice and Normal once bring the window back. The slide
# is judged from the screen itself. Not part of the test command: it
# installs programs, and takes a minute.
#
#   tools/check-programs.sh [BUILD]   (default build; the receiver is built there)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
receiver="$build/src/receiver/program/tolvane-receiver"
[ -x "$receiver" ] || { echo "check-programs: build first ($receiver is missing)" >&2; exit 2; }
programs=(${CHECK_PROGRAMS:-evince qpdfview zathura mupdf})
./scripts/install-missing.sh xvfb openbox xdotool imagemagick python3 x11-utils \
  evince qpdfview zathura zathura-pdf-poppler mupdf

work="$(mktemp -d)"
pids=()
finish() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT
# Never the user's own settings, history or display.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

waitFor() { # seconds command...: until the command succeeds
  local tries=$(($1 * 10))
  shift
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# A deck of three slides, each one colour from edge to edge with its number:
# red, green, blue, in the screen's own shape.
deck() { # file
  python3 - "$1" <<'PY'
import sys
colours = [(0.9, 0.15, 0.15), (0.15, 0.75, 0.2), (0.15, 0.25, 0.9)]
objects = ["<< /Type /Catalog /Pages 2 0 R >>", None,
           "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
kids = []
for number, (r, g, b) in enumerate(colours, 1):
    stream = f"{r} {g} {b} rg 0 0 1024 768 re f 1 1 1 rg BT /F1 160 Tf 460 330 Td ({number}) Tj ET"
    objects.append(f"<< /Length {len(stream)} >>\nstream\n{stream}\nendstream")
    content = len(objects)
    objects.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1024 768] "
                   f"/Resources << /Font << /F1 3 0 R >> >> /Contents {content} 0 R >>")
    kids.append(f"{len(objects)} 0 R")
objects[1] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count {len(kids)} >>"
out = b"%PDF-1.4\n"
offsets = []
for i, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += f"{i} 0 obj\n{body}\nendobj\n".encode()
xref = len(out)
out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
out += "".join(f"{o:010d} 00000 n \n" for o in offsets).encode()
out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
open(sys.argv[1], "wb").write(out)
PY
}

# How much of the screen each slide covers (1 red, 2 green, 3 blue), in
# percent, from a small copy of the whole screen: "85 13 0".
shares() {
  import -window root -resize 128x96\! -depth 8 rgb:- 2>/dev/null | python3 -c '
import sys
wanted = [(230, 38, 38), (38, 191, 51), (38, 64, 230)]
data = sys.stdin.buffer.read()
pixels = [data[i:i + 3] for i in range(0, len(data) - 2, 3)]
count = [sum(1 for p in pixels if all(abs(p[c] - w[c]) < 40 for c in range(3))) for w in wanted]
print(" ".join(str(100 * n // max(1, len(pixels))) for n in count))'
}
# The show is on with this slide in front: slides and nothing else on the
# whole screen (a program may show a piece of the next one), this one most.
showing() { # slide
  local s
  read -r -a s <<<"$(shares)"
  [ $((s[0] + s[1] + s[2])) -ge 97 ] && [ "${s[$1 - 1]}" -ge 60 ]
}
# A window of the program with the deck in it, not the show: its own bars
# and borders are there too.
windowed() {
  local s
  read -r -a s <<<"$(shares)"
  [ $((s[0] + s[1] + s[2])) -ge 5 ] && [ $((s[0] + s[1] + s[2])) -lt 95 ]
}
gone() {
  local s
  read -r -a s <<<"$(shares)"
  [ $((s[0] + s[1] + s[2])) -lt 3 ]
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
waitFor 20 grep -q '[0-9]' "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
waitFor 20 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1
waitFor 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

"$receiver" --no-window --listen 127.0.0.1:0 >"$work/receiver.log" 2>&1 &
pids+=($!)
waitFor 20 grep -q 'listening on port' "$work/receiver.log" || { cat "$work/receiver.log"; exit 1; }
port="$(sed -n 's/.*listening on port \([0-9]*\).*/\1/p' "$work/receiver.log" | head -1)"
# The remote: one connection, one word for each press.
exec 5<>"/dev/tcp/127.0.0.1/$port"
press() { printf '%s' "$1" >&5; }
declare -A word=([Forward]=command1 [Back]=command2 [Start]=command3 [Stop]=command4
  [Minimize]=command9 [Normal]=command11)

failures=0
check() { # program what seconds command...
  local program="$1" what="$2" seconds="$3"
  shift 3
  if waitFor "$seconds" "$@"; then
    echo "  ok    $program: $what"
  else
    echo "  FAIL  $program: $what (the slides cover $(shares | sed 's/ /%, /g')% of the screen)"
    import -window root "$work/$program-failed.png" 2>/dev/null && cp "$work/$program-failed.png" "$build/check-programs-$program.png" || true
    failures=$((failures + 1))
    return 1
  fi
}

for program in "${programs[@]}"; do
  echo "$program ($(dpkg-query -W -f='${Version}' "$program" 2>/dev/null || echo '?'))"
  deck "$work/$program-deck.pdf"
  "$program" "$work/$program-deck.pdf" >"$work/$program.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  # mupdf names no process id on its window: its title names the file.
  window="$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | tail -1 || true)"
  [ -n "$window" ] ||
    window="$(timeout 20 xdotool search --sync --onlyvisible --name "$program-deck" 2>/dev/null | tail -1 || true)"
  if [ -z "$window" ]; then
    echo "  FAIL  $program: no window showed"; tail -5 "$work/$program.log"; failures=$((failures + 1)); continue
  fi
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  check "$program" "its window shows the deck, no show yet" 20 windowed || true
  {
    press "${word[Start]}" && check "$program" "Start fills the screen with slide 1" 10 showing 1 &&
      press "${word[Forward]}" && check "$program" "Forward shows slide 2" 10 showing 2 &&
      press "${word[Back]}" && check "$program" "Back shows slide 1 again" 10 showing 1 &&
      press "${word[Stop]}" && check "$program" "Stop ends the show" 10 windowed
  } || true
  # Minimize however often, and one Normal brings the deck back.
  press "${word[Minimize]}"
  check "$program" "Minimize takes the window away" 10 gone || true
  press "${word[Minimize]}"
  press "${word[Minimize]}"
  press "${word[Normal]}"
  check "$program" "one Normal after three Minimize brings it back" 10 windowed || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done

echo "The receiver's log:"
grep -E 'command(3|4|9|11) ' "$work/receiver.log" | sed 's/^/  /' | tail -40
if [ "$failures" -gt 0 ]; then
  echo "check-programs: $failures checks failed"
  exit 1
fi
echo "check-programs: every program started, turned and ended its show"
