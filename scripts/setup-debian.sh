#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Installs, from Debian's packages and only where missing, what one command
# of the Makefile needs, and nothing more:
#   run    building and starting the programs (the default)
#   test   the suite, the sanitizer build and the fuzzers, besides run's
#   bench  the benchmarks, besides run's
#
#   setup-debian.sh [run|test|bench]...
set -euo pipefail

run=(
  cmake ninja-build g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  fonts-dejavu-core
  # The receiver makes its keys through XTEST; its browser remote takes
  # presses over a WebSocket and shows a QR code.
  libx11-dev libxtst-dev qt6-websockets-dev libqrencode-dev
  # On Wayland it makes them through wlroots' virtual keyboard (with a
  # keymap from xkbcommon) or the desktop's RemoteDesktop portal (Qt D-Bus).
  libwayland-dev libxkbcommon-dev
  # The screen's picture for the phones: the window in front through XCB,
  # and grabs only after DAMAGE has seen drawing.
  libxcb1-dev libxdamage-dev
)
# The receiver's tests run an Xvfb of their own; clang builds the sanitizer
# suite and the fuzzers, and llvm symbolizes their reports; python3 checks
# the include graph, and clang-format-14 the files' format.
# The receiver's window is tested under a window manager with a tray (icewm),
# in a network namespace of its own (iproute2), and its desktop entries are
# validated (desktop-file-utils).
test=(xvfb clang-14 libclang-rt-14-dev llvm-14 clang-format-14 python3 icewm iproute2 desktop-file-utils
  # The browser remote's page in a real browser, and its QR code read back.
  chromium chromium-driver python3-selenium zbar-tools
  # The receiver's manual page, made and read as the package makes it.
  help2man groff-base man-db
  # The presenter's console: the pointer's dot read back from X.
  x11-utils
  # Keys on Wayland, proved on headless compositors with a window of the
  # tests' own (xdg-shell from wayland-protocols): sway, and KWin with the
  # KDE portal.
  sway wayland-protocols kwin-wayland xdg-desktop-portal xdg-desktop-portal-kde qtwayland5 dbus
  # GNOME: mutter with its portal, whose question is answered through AT-SPI.
  mutter xdg-desktop-portal-gnome at-spi2-core python3-pyatspi)
# The X benchmark sees paints through DAMAGE, on an Xvfb of its own, and
# counts a press's instructions under callgrind (valgrind).
bench=(xvfb libxdamage-dev valgrind
  # The receiver's benchmark from outside taps in Chromium; the presenter's
  # console's pairs by the QR code, under icewm, and reads the dot from X.
  chromium chromium-driver python3-selenium zbar-tools icewm x11-utils)

packages=("${run[@]}")
for group in "${@:-run}"; do
  case $group in
    run) ;;
    test) packages+=("${test[@]}") ;;
    bench) packages+=("${bench[@]}") ;;
    *) echo "usage: $0 [run|test|bench]..." >&2; exit 2 ;;
  esac
done
"$(dirname "$0")/install-missing.sh" "${packages[@]}"
