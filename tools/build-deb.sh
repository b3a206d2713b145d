#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Builds the Debian package, tolvane_<version>_<arch>.deb, with the deb
# preset (build-deb) and Debian's own compiler and linker flags, and prints
# its path last.
set -euo pipefail
cd "$(dirname "$0")/.."

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
TOLVANE_DEB_CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
TOLVANE_DEB_LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export TOLVANE_DEB_CXXFLAGS TOLVANE_DEB_LDFLAGS
cmake --preset deb
cmake --build --preset deb
rm -f build-deb/*.deb
(cd build-deb && cpack -G DEB)
ls "$PWD"/build-deb/*.deb
