# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# What the smoke runs on Wine share, sourced by each: a work folder and the
# processes started, both cleaned away at the end, fail and waitFor, and an
# Xvfb of the run's own as $DISPLAY.
#
#   . smokeOnXvfb.sh TOOL...      the tools the run needs besides Xvfb
for tool in Xvfb "$@"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work="$(mktemp -d)"
pids=()
finish() {
  local pid
  # A connection a run held open on descriptor 3.
  exec 3>&- 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do echo "--- $(basename "$log")"; tail -20 "$log"; done
  exit 1
}
waitFor() { # file pattern seconds
  local tries=$(($3 * 10))
  while [ "$tries" -gt 0 ]; do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}

# A display of our own: Xvfb picks a free one and tells us which.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
waitFor "$work/display" '[0-9]' 20 || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"
