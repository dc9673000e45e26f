#!/usr/bin/env bash
# Builds the libFuzzer targets (the LZ decoder, the archive reader, the table
# readers, the save file and stage play from damaged stage tables) with clang
# and runs each for a bounded time (default 60 seconds each).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
targets=(lz archive tables save stage)
bash scripts/setup.sh --fuzz
CXX=clang++-14 cmake -S . -B build-fuzz -DKORR_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
work="$(mktemp -d /tmp/korr_fuzz.XXXXXX)"
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  corpus=()
  [ -d fuzz/corpus/"$t" ] && corpus=(fuzz/corpus/"$t")
  build-fuzz/fuzz_"$t" -max_total_time="$seconds" -artifact_prefix="$work/" "$work/$t" "${corpus[@]}"
done
# The scratch files the targets read and write (one set per process).
rm -rf /dev/shm/korr_fuzz_tables_* /dev/shm/korr_fuzz_save_* /tmp/korr_fuzz_tables_* \
  /tmp/korr_fuzz_save_* /tmp/korr_fuzz_archive_* /dev/shm/korr_fuzz_stage_* /tmp/korr_fuzz_stage_*
echo "fuzz: all ${#targets[@]} targets ran $seconds s clean (corpus and artifacts in $work)"
