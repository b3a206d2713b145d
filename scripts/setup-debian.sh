#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Installs what building, running and testing Tolvane needs, from Debian's
# packages, and only what is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  fonts-dejavu-core
  # The receiver: keys through XTEST, its test's own Xvfb, the word reader's fuzzer.
  libx11-dev libxtst-dev xvfb clang libclang-rt-dev
  # The X benchmark, besides those: paints seen through DAMAGE.
  libxdamage-dev
  # The receiver's browser remote: its WebSocket, its QR code; the page's tests in a
  # real browser, reading the QR code back.
  qt6-websockets-dev libqrencode-dev
  chromium chromium-driver python3-selenium zbar-tools
  # The sanitizer build and the fuzzers; llvm-14 symbolizes their reports.
  clang-14 libclang-rt-14-dev llvm-14
)

"$(dirname "$0")/install-missing.sh" "${packages[@]}"
