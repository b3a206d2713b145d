#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Installs what drawing the pictures, building the Debian package, checking
# it and taking the screenshots need, from Debian's packages, and only what
# is missing. Building, running and testing Tolvane need none of these.
set -euo pipefail

packages=(
  librsvg2-bin imagemagick python3
  dpkg-dev help2man lintian desktop-file-utils appstream reuse
  xvfb xdotool x11-utils
)

"$(dirname "$0")/install-missing.sh" "${packages[@]}"
