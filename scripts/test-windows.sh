#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Builds Tolvane for Windows against a static Qt made from Debian's own
# qt6-base source (built once, then kept in ~/.cache/tolvane), and runs the
# whole test suite on Wine: the QTest programs, the program file's icon and
# version, a smoke run of tolvane.exe under Xvfb, and the installer.
#
#   BUILD   the build folder (default build-windows)
#   JOBS    parallel jobs (default: every core)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build-windows}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

./scripts/setup-windows.sh
started=$SECONDS
qt="$(JOBS="$jobs" ./tools/build-qt-windows.sh | tail -1)"
echo "Static Qt for Windows: $qt ($((SECONDS - started)) s)"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/tools/mingw-w64-x86_64.cmake" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/tests/windows/wineRun.sh"
cmake --build "$build" -j "$jobs"
echo "Built $build/tolvane.exe in $((SECONDS - started)) s"
cd "$build"
# Each test has its own Wine prefix and says which Qt platform it runs on.
ctest --output-on-failure -j "$jobs"
echo "Windows build and suite: $((SECONDS - started)) s"
