#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Makes tolvane-receiver's manual page from its own --help, --version and
# --print-config, and the sections below, compressed as Debian wants it.
# The home folder that the program names becomes ~.
#   receiver-manpage.sh help2man gzip path/to/tolvane-receiver out.1.gz
set -eu
help2man=$1 gzip=$2 receiver=$3 out=$4
include="$out.h2m"
trap 'rm -f "$include" "$out.tmp"' EXIT

{
  echo '[DEFAULT KEYS]'
  echo 'With no settings file, each button of Tolvane makes this on the slideshow computer:'
  # "Forward=PgDown" lines of the table in force, here the defaults.
  env HOME=/tolvanehome XDG_CONFIG_HOME= "$receiver" --print-config | sed -n 's/^\([^;[][^=]*\)=\(.*\)$/\1\t\2/p' |
    while IFS="$(printf '\t')" read -r button action; do
      echo '.TP'
      echo ".B $button"
      echo "${action:-nothing (logged as received)}"
    done
  cat <<'ROFF'
.PP
Slower, Faster and Quit Slideshow do nothing until they are bound, because
no key means that everywhere.
[LOG]
At start the receiver prints its version and port, the addresses to type
into Tolvane, the ranges allowed to connect and the settings file in use.
Then it prints one line per connection change and per word: the date and
time to the millisecond, the peer's address and port, and what happened,
separated by two blanks:
.PP
.nf
2026-12-18 20:15:02.113  192.168.1.30:51544  connected
2026-12-18 20:15:04.870  192.168.1.30:51544  command1 Forward: PgDown
2026-12-18 20:15:09.002  192.168.1.30:51544  command5 Slower: does nothing
.fi
.PP
With \fB\-\-dry\-run\fR each action line ends in "(dry run)". A line whose peer
is "-" is about the receiver itself, such as "stopping on SIGTERM".
[FILES]
.TP
.I ~/.config/tolvane-receiver.conf
On Linux (\fI$XDG_CONFIG_HOME/tolvane-receiver.conf\fR where that is set):
the buttons' keys, section [Buttons], one line per button, such as
"Slower=Ctrl+Shift+Left". A button that is not there keeps its default.
.TP
.I %LOCALAPPDATA%\etolvane-receiver.conf
The same file on Windows, in the user's local application data folder.
.TP
.I /usr/lib/systemd/user/tolvane-receiver.service
The systemd user unit (under \fI/usr/local\fR when installed from source):
.B systemctl \-\-user start tolvane-receiver
starts the receiver in the desktop session,
.B systemctl \-\-user enable tolvane-receiver
at every login, and
.B systemctl \-\-user edit tolvane-receiver
adds options by repeating ExecStart=. It does not restart after a wrong
command line or settings file (status 2 or 5).
[EXIT STATUS]
.TP
.B 0
stopped by Ctrl+C or SIGTERM, or \-\-help, \-\-version or \-\-print\-config answered
.TP
.B 1
an unexpected failure
.TP
.B 2
a wrong command line or settings file
.TP
.B 3
the port is taken or not allowed
.TP
.B 4
the address is not one of this computer's
.TP
.B 5
no way to make keys here (no X11 display; a Wayland session without X11 is
named as such)
[SEE ALSO]
.BR tolvane (1),
.BR systemctl (1)
ROFF
} >"$include"

env HOME=/tolvanehome XDG_CONFIG_HOME= "$help2man" --no-info --section=1 --include="$include" \
  --name="turns Tolvane's buttons into keys on the slideshow computer" "$receiver" |
  sed -e 's|/tolvanehome|~|g' | "$gzip" -9n >"$out.tmp"
mv "$out.tmp" "$out"
