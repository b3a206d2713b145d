#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Writes the README's speed section from what the benchmarks just measured,
# so that it cannot drift from what the code does. Replaces the section
# "## How fast it is" up to the next heading, and nothing else.
#   writeSpeedTable.sh README.md xbench.md offscreen.md
set -euo pipefail
readme=$1 xfigures=$2 offscreen=$3

section=$(mktemp)
trap 'rm -f "$section"' EXIT
{
  echo "## How fast it is"
  echo
  echo "\`make bench\` measures what a user gets: on an Xvfb that it starts itself, every"
  echo "program and baseline is started afresh from exec in each round, in its own"
  echo "process with the same Qt libraries linked; presses are made through XTEST, and a"
  echo "peer on loopback stamps when each word arrives. Baselines and Tolvane take turns"
  echo "round by round. It then writes this section. The rows marked offscreen run"
  echo "inside one process on the \`offscreen\` platform, with no X server in the way:"
  echo "Tolvane's own handler and send, and the event loop during a flood. On a busy"
  echo "machine every figure carries the time it takes to wake the X server and the"
  echo "program's threads; the ranges and percentiles show how much."
  echo
  # The machine and the date come first in the benchmark's output.
  head -n 1 "$xfigures"
  echo
  tail -n +3 "$xfigures"
  cat "$offscreen"
  echo
} >"$section"

awk -v section="$section" '
  /^## How fast it is$/ { while ((getline line < section) > 0) print line; skipping = 1; next }
  skipping && /^## / { skipping = 0 }
  !skipping { print }
' "$readme" >"$readme.new"
mv "$readme.new" "$readme"
