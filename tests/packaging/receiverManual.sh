#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The receiver's manual page, made as the package makes it, and the
# README's part about the receiver: each says what the program does, in its
# place, once. Exits 77 (skipped) without help2man and groff.
#   receiverManual.sh source-folder path/to/tolvane-receiver
set -eu
source=$1 receiver=$2
for tool in help2man groff gzip; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-manual.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

sh "$source/packaging/receiver-manpage.sh" "$(command -v help2man)" "$(command -v gzip)" "$receiver" \
  "$work/tolvane-receiver.1.gz"
gzip -dc "$work/tolvane-receiver.1.gz" >"$work/page.1"
warnings=$(groff -man -ww -z "$work/page.1" 2>&1 || true)
[ -z "$warnings" ] || fail "groff warns about the page: $warnings"

# The text of one section (.SH NAME), or of one entry (.TP) of FILES whose
# first line holds the pattern, joined into one line.
section() {
  awk -v name="$1" '/^\.SH /{on = ($0 ~ "^\\.SH \"?" name "\"?$"); next} on' "$work/page.1" | tr '\n' ' '
}
filesEntry() {
  awk -v pattern="$1" '
    /^\.SH /{files = ($0 ~ /^\.SH "?FILES"?$/); on = 0; next}
    files && /^\.TP/{head = 1; on = 0; next}
    files && head {head = 0; on = index($0, pattern) > 0}
    on' "$work/page.1" | tr '\n' ' '
}

settings=$(filesEntry tolvane-receiver.conf)
autostart=$(filesEntry autostart/tolvane-receiver.desktop)
phones=$(filesEntry tolvane-receiver-phones.json)
case $settings in *"[Program NAME]"*"1 MiB"*) ;; *) fail "FILES: tolvane-receiver.conf lacks [Program NAME] or its 1 MiB" ;; esac
[ -n "$autostart" ] || fail "FILES has no autostart entry"
case $autostart in *"[Program"* | *"MiB"*) fail "FILES: the autostart entry holds the settings file's paragraph: $autostart" ;; esac
[ -n "$phones" ] || fail "FILES has no entry for tolvane-receiver-phones.json"
window=$(section "THE WINDOW")
for control in "Pair a phone" "Paired phones"; do
  case $window in *"$control"*) ;; *) fail "THE WINDOW says nothing of $control" ;; esac
done

# The README's receiver part, from the receiver's window to the settings,
# with its line breaks as blanks.
readme=$(awk '/^## On the slideshow computer/{on = 1} /^## What the messages mean/{on = 0} on' \
  "$source/README.md" | tr '\n' ' ' | tr -s ' ')
# Words that mean something only to someone who knew an earlier version,
# and descriptions of the window that it does not match.
for stale in "as before" "as in earlier versions" 'shown under "or type"' \
  "on more than one network lists its other addresses"; do
  case $readme in *"$stale"*) fail "the README says \"$stale\"" ;; esac
done
# Without a display the console program has no keys to make.
case $readme in *"over ssh"*"exits with status 5"*) ;; *) fail "the README does not say that without a display it exits with 5" ;; esac
# Each rule once.
for rule in "20 words a second" "takes over from the one that steers" "any allowed peer steers" \
  "Nothing starts at login unless it is ticked"; do
  count=$(printf '%s' "$readme" | grep -o "$rule" | wc -l)
  [ "$count" -eq 1 ] || fail "the README states \"$rule\" $count times"
done

# The exit statuses: a table in the README, the same ones as the manual's.
readmeStatuses=$(awk '/^\| Status \| When \|$/{on = 1; next} on && /^\| [0-9]+ \|/{print $2} on && !/^\|/{exit}' \
  "$source/README.md" | tr '\n' ' ')
manStatuses=$(awk '/^\.SH "?EXIT STATUS"?$/{on = 1; next} /^\.SH /{on = 0} on && /^\.B [0-9]+$/{print $2}' \
  "$work/page.1" | tr '\n' ' ')
[ "$readmeStatuses" = "0 1 2 3 4 5 " ] || fail "the README's table of exit statuses has: $readmeStatuses"
[ "$manStatuses" = "$readmeStatuses" ] || fail "the manual's exit statuses ($manStatuses) are not the README's"

exit $failed
