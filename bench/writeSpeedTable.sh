#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Writes the figures the benchmarks just measured as one Markdown section,
# into a file of its own in the build folder and, when asked, between the
# two marker lines of the developers' guide, so that the guide cannot drift
# from what the code does. Nothing outside the markers is touched.
#   writeSpeedTable.sh OUT.md xbench.md offscreen.md receiver.txt [GUIDE.md]
set -euo pipefail
out=$1 xfigures=$2 offscreen=$3 receiver=$4 guide=${5:-}
begin='<!-- make bench writes from here -->'
end='<!-- make bench writes up to here -->'

{
  # The xbench file: its note, a blank line, its table, a blank line, the
  # machine's load. The offscreen file: its rows, a blank line, the load.
  head -n 1 "$xfigures"
  echo
  awk 'NR > 2 && /^\|/' "$xfigures"
  awk '/^\|/' "$offscreen"
  echo
  awk 'NR > 2 && !/^\|/ && NF' "$xfigures"
  echo
  awk '!/^\|/ && NF' "$offscreen"
  echo
  echo "The receiver, \`receiver_bench\` (a word's arrival to its key):"
  echo
  echo '```text'
  cat "$receiver"
  echo '```'
} >"$out"

[ -n "$guide" ] || exit 0
grep -qxF "$begin" "$guide" && grep -qxF "$end" "$guide" || {
  echo "writeSpeedTable.sh: $guide has no marker lines; the figures are in $out" >&2
  exit 1
}
awk -v section="$out" -v begin="$begin" -v end="$end" '
  $0 == begin { print; while ((getline line < section) > 0) print line; skipping = 1; next }
  $0 == end { skipping = 0 }
  !skipping { print }
' "$guide" >"$guide.new"
mv "$guide.new" "$guide"
