#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Writes the figures the benchmarks just measured as one Markdown section,
# into a file of its own in the build folder and, when asked, between the
# two marker lines of the developers' guide, so that the guide cannot drift
# from what the code does. Nothing outside the markers is touched.
#   writeSpeedTable.sh OUT.md xbench.md outside.md console.md [GUIDE.md]
set -euo pipefail
out=$1 xfigures=$2 outside=$3 console=$4 guide=${5:-}
begin='<!-- make bench writes from here -->'
end='<!-- make bench writes up to here -->'

{
  # Each file: its rows, then its notes (the xbench file's first line is the
  # machine and how it measured).
  head -n 1 "$xfigures"
  echo
  echo '| Measure (from outside) | Tolvane | Baseline, same run | Ratio | Goal |'
  echo '|---|---|---|---|---|'
  awk '/^\|/' "$outside"
  awk '/^\|/' "$xfigures"
  echo
  awk '!/^\|/ && NF' "$outside"
  echo
  awk 'NR > 1 && !/^\|/ && NF' "$xfigures"
  # The presenter's console: a table of its own, as it measured it.
  echo
  cat "$console"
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
