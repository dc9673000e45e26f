#!/usr/bin/env bash
# Builds the libFuzzer targets (the LZ decoder, the archive reader, the table
# readers, the save file and stage play from damaged stage tables) with clang
# and runs each for a bounded time (default 60 seconds each).
# A clean run leaves nothing behind. A target that fails stops the run, and
# its work directory (/tmp/korr_fuzz.XXXXXX: the corpus it grew and the input
# that failed) stays for a rerun until it is removed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
targets=(lz archive tables save stage)
bash scripts/setup.sh --fuzz
CXX=clang++-14 cmake -S . -B build-fuzz -DKORR_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${targets[@]/#/fuzz_}"
work="$(mktemp -d /tmp/korr_fuzz.XXXXXX)"
# The scratch files the targets read and write, in a directory of this run's
# own (in memory where /dev/shm can be written), removed however the run ends.
scratch="$(mktemp -d /dev/shm/korr_fuzz_scratch.XXXXXX 2>/dev/null ||
  mktemp -d /tmp/korr_fuzz_scratch.XXXXXX)"
keep_work=0
trap 'rm -rf -- "$scratch"; [ "$keep_work" = 1 ] || rm -rf -- "$work"' EXIT
export KORR_FUZZ_SCRATCH="$scratch"
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  corpus=()
  [ -d fuzz/corpus/"$t" ] && corpus=(fuzz/corpus/"$t")
  # A target's dictionary (fuzz/fuzz_NAME.dict) gives it the values at the ends of its ranges.
  dict=()
  [ -f fuzz/fuzz_"$t".dict ] && dict=(-dict=fuzz/fuzz_"$t".dict)
  if ! build-fuzz/fuzz_"$t" -max_total_time="$seconds" "${dict[@]}" -artifact_prefix="$work/" \
    "$work/$t" "${corpus[@]}"; then
    keep_work=1
    echo "fuzz: fuzz_$t failed; its corpus and the input that failed stay in $work:" >&2
    for f in "$work"/*; do
      if [ -f "$f" ]; then echo "  $f" >&2; fi
    done
    echo "  run one again with build-fuzz/fuzz_$t FILE; remove them with rm -rf $work" >&2
    exit 1
  fi
done
echo "fuzz: all ${#targets[@]} targets ran $seconds s clean"
