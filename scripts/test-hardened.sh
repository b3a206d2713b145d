#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The whole suite again under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer, then a short bounded run of each libFuzzer target from its
# committed corpus. Both builds use clang in folders of their own.
#
#   scripts/test-hardened.sh [all|sanitize|fuzz]
#   FUZZ_SECONDS=600 scripts/test-hardened.sh fuzz    # a longer fuzz run
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

what=${1:-all}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
FUZZ_SECONDS=${FUZZ_SECONDS:-30}
ASAN_BUILD=${ASAN_BUILD:-build-asan}
FUZZ_BUILD=${FUZZ_BUILD:-build-fuzz}
# A test has this long under the sanitizers unless it sets its own limit.
SANITIZE_TIMEOUT=${SANITIZE_TIMEOUT:-900}

supp=$root/tests/sanitizer
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1
export LSAN_OPTIONS=suppressions=$supp/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp
export QT_QPA_PLATFORM=offscreen
export CC=${CC:-clang-14} CXX=${CXX:-clang++-14}

sanitize() {
  echo "== The suite under ASan, UBSan and LSan ($ASAN_BUILD)"
  cmake -S . -B "$ASAN_BUILD" -G Ninja -DTOLVANE_SANITIZE=ON
  cmake --build "$ASAN_BUILD" -j "$JOBS"
  (cd "$ASAN_BUILD" && ctest --output-on-failure -j "$JOBS" --timeout "$SANITIZE_TIMEOUT")
}

# New inputs go to the build folder's corpus, never to the committed one.
fuzz_one() {
  local target=$1 seeds=$2
  local found=$FUZZ_BUILD/corpus/$target artifacts=$FUZZ_BUILD/artifacts/$target/
  mkdir -p "$found" "$artifacts"
  echo "== $target for ${FUZZ_SECONDS} s"
  "$FUZZ_BUILD/fuzz/$target" -max_total_time="$FUZZ_SECONDS" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$found" "$seeds" 2>"$FUZZ_BUILD/$target.log" \
    || { tail -n 60 "$FUZZ_BUILD/$target.log"; echo "$target failed: inputs in $artifacts" >&2; return 1; }
  grep -E '^Done|stat::number_of_executed_units|stat::peak_rss_mb' "$FUZZ_BUILD/$target.log"
}

fuzz() {
  echo "== The fuzz targets ($FUZZ_BUILD)"
  cmake -S . -B "$FUZZ_BUILD" -G Ninja -DTOLVANE_FUZZ=ON -DBUILD_TESTING=OFF
  cmake --build "$FUZZ_BUILD" -j "$JOBS" --target fuzz_readPort fuzz_GetKeyValue fuzz_wordReader
  fuzz_one fuzz_readPort fuzz/readPort/corpus
  fuzz_one fuzz_GetKeyValue fuzz/GetKeyValue/corpus
  fuzz_one fuzz_wordReader fuzz/receiver/corpus
}

case $what in
  all) sanitize; fuzz ;;
  sanitize) sanitize ;;
  fuzz) fuzz ;;
  *) echo "usage: $0 [all|sanitize|fuzz]" >&2; exit 2 ;;
esac
