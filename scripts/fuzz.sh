#!/usr/bin/env bash
# Builds the libFuzzer targets of the archive reader and the LZ decoder with
# clang and runs each for a bounded time (default 60 seconds each).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
bash scripts/setup.sh --fuzz
CXX=clang++-14 cmake -S . -B build-fuzz -DKORR_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_lz fuzz_archive
work="$(mktemp -d /tmp/korr_fuzz.XXXXXX)"
mkdir -p "$work/lz" "$work/archive"
build-fuzz/fuzz_lz -max_total_time="$seconds" -artifact_prefix="$work/" "$work/lz" fuzz/corpus/lz
build-fuzz/fuzz_archive -max_total_time="$seconds" -artifact_prefix="$work/" "$work/archive" fuzz/corpus/archive
echo "fuzz: both targets ran $seconds s clean (corpus and artifacts in $work)"
