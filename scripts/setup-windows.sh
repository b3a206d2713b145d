#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Installs what the Windows build and its run on Wine need, from Debian's
# packages, and only what is missing: the MinGW-w64 cross compiler, what
# builds Qt from Debian's source, Wine, an X server and keys for the smoke
# run, NSIS for the installer and icoutils to read the program file back.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh run

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  dpkg-dev xz-utils perl
  wine wine64 fonts-wine
  xvfb xdotool
  nsis icoutils
)

"$(dirname "$0")/install-missing.sh" "${packages[@]}"
