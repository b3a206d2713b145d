#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# One bounded run of a libFuzzer target from its committed seeds, as a CTest
# test: FUZZ_SECONDS long (30 unless set). New inputs go to the build
# folder's corpus, never to the committed one; a crash leaves its input in
# the artifacts folder, which the failure names.
#
#   runFuzzer.sh fuzzer seeds work-folder
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3
name=$(basename "$fuzzer")
found=$work/corpus/$name artifacts=$work/artifacts/$name/ log=$work/$name.log
mkdir -p "$found" "$artifacts"
seconds=${FUZZ_SECONDS:-30}
echo "$name for $seconds s"
if ! "$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts" "$found" "$seeds" 2>"$log"; then
  tail -n 60 "$log"
  echo "$name failed: inputs in $artifacts" >&2
  exit 1
fi
grep -E '^Done|stat::number_of_executed_units|stat::peak_rss_mb' "$log"
