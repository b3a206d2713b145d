#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Makes tolvane-receiver's manual page from its own --help and --version,
# compressed as Debian wants it. The home folder that --help names becomes ~.
#   receiver-manpage.sh help2man gzip path/to/tolvane-receiver out.1.gz
set -eu
help2man=$1 gzip=$2 receiver=$3 out=$4
env HOME=/tolvanehome XDG_CONFIG_HOME= "$help2man" --no-info --section=1 \
  --name="turns Tolvane's buttons into keys on the slideshow computer" "$receiver" |
  sed -e 's|/tolvanehome|~|g' | "$gzip" -9n >"$out.tmp"
mv "$out.tmp" "$out"
