#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Installs, from Debian's packages and only where missing, what one desktop
# command of the Makefile needs besides building (setup-debian.sh):
#   deb            the Debian package: Debian's build flags, the manual page
#   check-desktop  the desktop entry, metainfo, package and licence checks
#   icons          drawing the pictures from their source drawings
#   screenshots    the program on an Xvfb, driven by keys, photographed
#
#   setup-packaging.sh deb|check-desktop|icons|screenshots...
set -euo pipefail

deb=(dpkg-dev help2man)
check_desktop=("${deb[@]}" lintian desktop-file-utils appstream reuse xvfb xdotool x11-utils librsvg2-bin imagemagick python3)
icons=(librsvg2-bin imagemagick python3 icoutils)
screenshots=(xvfb xdotool x11-utils imagemagick python3)

packages=()
for group in "$@"; do
  case $group in
    deb) packages+=("${deb[@]}") ;;
    check-desktop) packages+=("${check_desktop[@]}") ;;
    icons) packages+=("${icons[@]}") ;;
    screenshots) packages+=("${screenshots[@]}") ;;
    *) echo "usage: $0 deb|check-desktop|icons|screenshots..." >&2; exit 2 ;;
  esac
done
[ ${#packages[@]} -gt 0 ] || { echo "usage: $0 deb|check-desktop|icons|screenshots..." >&2; exit 2; }
"$(dirname "$0")/install-missing.sh" "${packages[@]}"
