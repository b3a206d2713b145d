#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Draws every picture of the program from its source drawing:
#   resources/icons/tolvane.svg  -> hicolor PNGs for the desktop (16 to 256)
#   resources/icons/tolvane-receiver.svg -> the same for the receiver, whose
#                                   window takes its 64 through a Qt resource
#                                -> XPMs for the window icon (16 to 64;
#                                   resources/tolvane.xpm is the 32)
#                                -> resources/icons/tolvane.ico for the Windows
#                                   programs (16, 24, 32, 48 and 256, the
#                                   last as PNG, as Windows wants it)
#   resources/riverTrees.xpm     -> resources/riverTrees@2x.xpm (Scale2x)
# The results are committed, so that building needs neither librsvg nor
# ImageMagick. With --check it draws into a temporary folder and fails when
# a committed picture differs from what its source gives.
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
[ "${1:-}" = "--check" ] && check=true

out=resources
if $check; then
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi

svg=resources/icons/tolvane.svg
for size in 16 24 32 48 64 128 256; do
  mkdir -p "$out/icons/hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$out/icons/hicolor/${size}x${size}/apps/tolvane.png"
  rsvg-convert -w "$size" -h "$size" resources/icons/tolvane-receiver.svg \
    -o "$out/icons/hicolor/${size}x${size}/apps/tolvane-receiver.png"
done

# The window icon.
drawn="Drawn from tolvane.svg by tools/render-icons.sh; do not edit by hand."
for size in 16 24 48 64; do
  tools/png-to-xpm.py "$out/icons/hicolor/${size}x${size}/apps/tolvane.png" "tolvane${size}_xpm" "$drawn" \
    >"$out/icons/tolvane${size}.xpm"
done
tools/png-to-xpm.py "$out/icons/hicolor/32x32/apps/tolvane.png" tolvane_xpm "$drawn" >"$out/tolvane.xpm"

# The Windows programs' icon, from the PNGs just drawn.
ico() {
  local from=$1 name=$2 to=$3
  icotool -c -o "$to" "$from/16x16/apps/$name.png" "$from/24x24/apps/$name.png" \
    "$from/32x32/apps/$name.png" "$from/48x48/apps/$name.png" -r "$from/256x256/apps/$name.png"
}
ico "$out/icons/hicolor" tolvane "$out/icons/tolvane.ico"
ico "$out/icons/hicolor" tolvane-receiver "$out/icons/tolvane-receiver.ico"

tools/scale2x-xpm.py resources/riverTrees.xpm riverTrees2x_xpm >"$out/riverTrees@2x.xpm"

$check || exit 0

stale=0
for made in $(cd "$out" && find . -type f | sort); do
  committed="resources/${made#./}"
  if [ ! -f "$committed" ]; then
    echo "missing: $committed" >&2
    stale=1
  elif [ "${made##*.}" = ico ]; then
    # Made of the committed PNGs, which are checked on their own.
    name=$(basename "$made" .ico)
    ico resources/icons/hicolor "$name" "$out/committed.ico"
    cmp -s "$committed" "$out/committed.ico" || { echo "not made of the PNGs beside it: $committed" >&2; stale=1; }
    rm -f "$out/committed.ico"
  elif ! differing=$(compare -metric AE "$committed" "$out/$made" null: 2>&1) || [ "$differing" != 0 ]; then
    echo "differs from its source ($differing pixels): $committed" >&2
    stale=1
  fi
done
if [ $stale -ne 0 ]; then
  echo "Run tools/render-icons.sh and commit the pictures." >&2
  exit 1
fi
echo "Every picture matches its source drawing."
