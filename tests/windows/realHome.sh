#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Records, then compares, what the user's real home holds where Wine and the
# desktop's menus would write: the Windows suite must leave it as it was.
#   realHome.sh record|compare record-file
set -eu
what=$1 record=$2
listing() {
  cd "$HOME"
  # The folders themselves, and the files the home holds at its top.
  find . -mindepth 1 -maxdepth 1 ! -name '.*' -printf '%p %y\n'
  for place in .local/share/applications .local/share/icons .local/share/mime \
    .local/share/desktop-directories .config/menus Desktop Documents .wine; do
    [ -e "$place" ] || continue
    find "$place" -printf '%p %y %s %T@\n'
  done | sort
}
case $what in
  record) listing >"$record" ;;
  compare)
    if ! changes=$(listing | diff "$record" -); then
      echo "The suite changed the real home ($HOME):" >&2
      echo "$changes" >&2
      echo "(Another Wine run on this machine at the same time, with its menu builder on, writes there too.)" >&2
      exit 1
    fi
    echo "The real home is as it was." ;;
  *) echo "usage: $0 record|compare record-file" >&2; exit 2 ;;
esac
