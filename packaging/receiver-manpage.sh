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
  # "Forward=PgDown" lines of [Buttons] in force, here the defaults; the
  # programs' own sections come after it.
  env HOME=/tolvanehome XDG_CONFIG_HOME= "$receiver" --print-config |
    sed -n -e '/^\[Program /q' -e 's/^\([^;[][^=]*\)=\(.*\)$/\1\t\2/p' |
    while IFS="$(printf '\t')" read -r button action; do
      echo '.TP'
      echo ".B $button"
      echo "${action:-nothing (logged as received)}"
    done
  cat <<'ROFF'
.PP
Slower, Faster and Quit Slideshow do nothing until they are bound, because
no key means that everywhere.
.PP
Start and Stop follow the program in front, known by its window class on
X11 and its program file on Windows: F5 and Escape for LibreOffice Impress,
evince, PowerPoint and SumatraPDF; F12 and Escape for qpdfview; F5 and F5
for zathura and F and F for mupdf (their toggles); Ctrl+Shift+P and Escape
for okular; Ctrl+L and Escape for Adobe Acrobat and Acrobat Reader; F11 and
Escape for Foxit PDF Reader. Every other button, and every button of any
other program, does what [Buttons] says.
[THE WINDOW]
Started where there is a display (DISPLAY or WAYLAND_DISPLAY is set) and
without \fB\-\-no\-window\fR, the receiver shows a window and a tray
icon: the address and port to type into Tolvane, who steers and since when,
the last buttons and what each did, the trusted remotes with Remove, Pause
(no keys are made; the remote stays), "Start when I log in" and Quit.
Where the receiver has its browser remote, Pair a phone shows the QR code
and the address that pair a phone's browser with it, until a phone has
paired, and Paired phones lists each phone, with Remove, which cuts that
phone off at once.
Closing the window leaves the receiver in the tray. Where no keys can be
made, or the port is taken, the window says why and stays.
[WHO MAY STEER]
One remote steers at a time. With the window, a remote from an address that
is not trusted is held, and nothing it sends makes a key, until the
question "Let ADDRESS steer the slideshow?" is answered: Allow once (until
the receiver stops), Always (kept in the settings file) or Refuse (turned
away until the receiver stops). The question never takes the keyboard
focus. A trusted remote replaces the one that steers; one that is not
trusted never does.
.PP
Without the window, the remotes given with \fB\-\-trust\fR and those kept
in the settings file steer, and any other is closed; with no trusted remote
at all, any allowed peer steers and a new one replaces the one before.
.PP
Each remote makes at most 20 words a second after a burst of 10
(\fB\-\-max\-rate\fR); the rest is dropped and logged once a second.
.PP
No key is made into a window of Tolvane or Tolvane Receiver itself, where
it would press the remote's own buttons; the log and the window say
"Bring the presentation to the front: the keys would go to Tolvane
Receiver itself" (or "... to Tolvane itself").
.PP
Trust is by address: it keeps out a guest on the same network, not someone
who can take over a trusted address. The words travel unencrypted.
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
A section [Program NAME], named by a window class or program file (case
and .exe do not matter), adds a program or changes its buttons; its lines
beat the built-in table, which beats [Buttons].
.B \-\-print\-config
shows them all. The file is plain text of at most 1 MiB; a wrong line stops
the receiver with status 2 and a message naming the file and the line.
Section [Trusted], line Remotes=, holds the addresses answered with Always,
separated by blanks. Always rewrites that section only, and the file
takes its new form only once it is written out whole: on a full disk it
stays as it was, and the window and the log say so. The folder is made
when it is not there yet.
.TP
.I %LOCALAPPDATA%\etolvane-receiver.conf
The same file on Windows, in the user's local application data folder.
.TP
.I ~/.config/tolvane-receiver-phones.json
Beside the settings file: the phones paired with the browser remote, each
with its name, when it was paired and last used, and the device key that
it and the receiver made at pairing (never sent over the network),
readable by its user only. Remove in the window unpairs one phone;
removing the file unpairs them all. A file that cannot be read, or is not
a regular file, stops nothing: the log and the window say so, and no phone
pairs until it is mended.
.TP
.I ~/.config/autostart/tolvane-receiver.desktop
Made when "Start when I log in" is ticked in the window, removed when it is
unticked. On Windows the value "Tolvane Receiver" under
HKEY_CURRENT_USER\eSoftware\eMicrosoft\eWindows\eCurrentVersion\eRun does
the same.
.TP
.I /usr/lib/systemd/user/tolvane-receiver.service
The systemd user unit (under \fI/usr/local\fR when installed from source),
which starts the receiver with \fB\-\-no\-window\fR:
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
stopped by Ctrl+C, SIGTERM or SIGHUP, or \-\-help, \-\-version or \-\-print\-config answered
.TP
.B 1
it cannot listen, for a reason other than those of 3 and 4, or another
unexpected failure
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
named as such), or the X display went away while it ran; with the window,
the window says so and stays instead
[SEE ALSO]
.BR tolvane (1),
.BR systemctl (1)
ROFF
} >"$include"

env HOME=/tolvanehome XDG_CONFIG_HOME= "$help2man" --no-info --section=1 --include="$include" \
  --name="turns Tolvane's buttons into keys on the slideshow computer" "$receiver" |
  sed -e 's|/tolvanehome|~|g' | "$gzip" -9n >"$out.tmp"
mv "$out.tmp" "$out"
