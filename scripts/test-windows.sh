#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Builds Tolvane for Windows against a static Qt made from Debian's own
# qt6-base source (built once, then kept in ~/.cache/tolvane), and runs the
# whole test suite on Wine: the QTest programs, the program file's icon and
# version, a smoke run of tolvane.exe under Xvfb, and the installer.
#
#   JOBS    parallel jobs (default: every core)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

./scripts/setup-windows.sh
started=$SECONDS
# What it builds and how far it has come goes to stderr; the prefix alone to stdout.
qt="$(JOBS="$jobs" ./tools/build-qt-windows.sh)"
echo "Static Qt for Windows: $qt ($((SECONDS - started)) s)"

export TOLVANE_QT_WINDOWS=$qt
cmake --preset windows
cmake --build --preset windows -j "$jobs"
echo "Built build-windows/tolvane.exe in $((SECONDS - started)) s"
# Each test has its own Wine prefix and says which Qt platform it runs on.
ctest --preset windows -j "$jobs"
echo "Windows build and suite: $((SECONDS - started)) s"
