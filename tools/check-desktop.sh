#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Checks that Tolvane is at home on a Linux desktop, with the distribution's
# own validators:
#   - the desktop entries (desktop-file-validate) and the metainfo
#     (appstreamcli validate --no-net), and that its screenshots are here;
#   - the committed pictures still match their source drawings;
#   - the Debian package: built, lintian without errors, installed with
#     apt-get, started under an Xvfb of this script's own (its window shows,
#     with its icon, and no image-format plugin is loaded; the receiver's
#     window shows with its own icon), then removed with
#     nothing of it left behind;
#   - reuse lint: every file carries its licence and copyright.
# Installing and removing the package needs root (or sudo); a tolvane
# package installed before is removed at the end.
#
#   tools/check-desktop.sh      (the package is built in build-deb)
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

step() { printf '\n== %s\n' "$*"; }
fail() { echo "check-desktop: $*" >&2; exit 1; }

work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

metainfo=resources/io.github.tolvane.Tolvane.metainfo.xml

step "desktop-file-validate resources/tolvane.desktop resources/tolvane-receiver.desktop"
desktop-file-validate resources/tolvane.desktop resources/tolvane-receiver.desktop
echo "no complaints"

step "appstreamcli validate --no-net $metainfo"
appstreamcli validate --no-net "$metainfo"

step "screenshots named in the metainfo"
grep -o '<image[^>]*>[^<]*' "$metainfo" | while read -r line; do
  file=docs/screenshots/${line##*/}
  [ -f "$file" ] || fail "$file is missing (make screenshots)"
  echo "$file $(identify -format '%wx%h' "$file")"
done

step "pictures against their source drawings"
tools/render-icons.sh --check

step "Debian package"
deb=$(tools/build-deb.sh | tail -n1)
[ -f "$deb" ] || fail "no package was built"
echo "$deb"

step "lintian $(basename "$deb")"
lintian -I --fail-on error "$deb" | tee "$work/lintian"
grep -q '^E:' "$work/lintian" && fail "lintian reports errors"
echo "lintian: $(grep -c '^E:' "$work/lintian") errors, $(grep -c '^W:' "$work/lintian") warnings"

step "appstreamcli validate-tree --no-net (the package's files)"
dpkg-deb -x "$deb" "$work/tree"
appstreamcli validate-tree --no-net "$work/tree"

step "apt-get install $deb"
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "the package did not install"; }
dpkg-query -L tolvane >"$work/files"
for file in /usr/bin/tolvane /usr/share/applications/tolvane.desktop \
  /usr/share/metainfo/io.github.tolvane.Tolvane.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/tolvane.svg /usr/share/icons/hicolor/256x256/apps/tolvane.png \
  /usr/share/icons/hicolor/16x16/apps/tolvane.png \
  /usr/bin/tolvane-receiver /usr/share/applications/tolvane-receiver.desktop \
  /usr/share/icons/hicolor/scalable/apps/tolvane-receiver.svg \
  /usr/share/icons/hicolor/48x48/apps/tolvane-receiver.png; do
  [ -f "$file" ] || fail "$file was not installed"
done
desktop-file-validate /usr/share/applications/tolvane.desktop /usr/share/applications/tolvane-receiver.desktop
echo "installed: $(grep -c . "$work/files") paths"

step "tolvane under Xvfb"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
mkdir -p "$work/config"
(cd "$work" && exec env XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb QT_DEBUG_PLUGINS=1 tolvane) \
  >"$work/tolvane.log" 2>&1 &
tolvane_pid=$!
pids+=($tolvane_pid)
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tolvane$' | head -n1) || true
[ -n "$window" ] || { cat "$work/tolvane.log" >&2; fail "the installed tolvane showed no window"; }
echo "window $window: $(xdotool getwindowgeometry "$window" | sed -n 's/ *Geometry: //p')"
icon=$(xprop -id "$window" _NET_WM_ICON | head -c 200 || true)
[[ "$icon" == *"Icon ("* ]] || fail "the window has no icon: $icon"
echo "icon sizes: $(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')"
if grep -E 'imageformats|iconengines' "$work/tolvane.log" | grep 'loaded library\|looking at' >/dev/null; then
  grep -E 'imageformats|iconengines' "$work/tolvane.log" >&2
  fail "an image plugin was loaded at start"
fi
echo "no image-format or icon-engine plugin loaded at start"
kill "$tolvane_pid"

step "tolvane-receiver under Xvfb"
# Off the session's bus: its tray icon must not show in a real panel.
(cd "$work" && exec env -u DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb \
  tolvane-receiver --dry-run --listen 127.0.0.1:0) >"$work/receiver.log" 2>&1 &
receiver_pid=$!
pids+=($receiver_pid)
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tolvane Receiver$' | head -n1) || true
[ -n "$window" ] || { cat "$work/receiver.log" >&2; fail "the installed tolvane-receiver showed no window"; }
icon=$(xprop -id "$window" _NET_WM_ICON | head -c 200 || true)
[[ "$icon" == *"Icon ("* ]] || fail "the receiver's window has no icon: $icon"
echo "window $window: $(xdotool getwindowgeometry "$window" | sed -n 's/ *Geometry: //p'), with its icon"
kill "$receiver_pid"

step "apt-get remove --purge tolvane"
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove --purge -y tolvane >"$work/remove.log" 2>&1 ||
  { cat "$work/remove.log" >&2; fail "the package did not remove"; }
dpkg-query -W tolvane >/dev/null 2>&1 && fail "dpkg still knows tolvane"
left=()
while read -r path; do
  # Folders that other packages own stay; anything else of ours must go.
  if [ -e "$path" ] && ! [ -d "$path" ]; then left+=("$path"); fi
  if [ -d "$path" ] && ! dpkg-query -S "$path" >/dev/null 2>&1; then left+=("$path/"); fi
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "left behind: ${left[*]}"
echo "nothing of the package is left"

step "reuse lint"
reuse lint

echo
echo "check-desktop: all checks passed"
