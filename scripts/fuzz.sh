#!/usr/bin/env bash
# Builds the libFuzzer targets (the LZ decoder, the archive reader, the table
# readers, the save file and stage play from damaged stage tables) with clang
# and runs each for a bounded time (default 60 seconds each).
# A clean run leaves nothing behind, and so does an interrupted one (Ctrl-C
# or SIGTERM: it says so and exits 130 or 143). A target that fails stops the
# run and lists the inputs that failed; its work directory
# ($TMPDIR/korr_fuzz.XXXXXX, /tmp by default: the corpus it grew and those inputs) stays for a
# rerun until it is removed.
# SECONDS is a whole decimal number from 1 to 999999; a bad value or a second
# argument stops it at once, before anything is installed or built, with
# status 2.
set -euo pipefail
usage="usage: bash scripts/fuzz.sh [SECONDS]   (SECONDS 1 to 999999 for each target, default 60)"
if [ $# -gt 1 ]; then
  shift
  echo "fuzz: $(printf "'%s' " "$@")after SECONDS: at most one argument" >&2
  echo "$usage" >&2
  exit 2
fi
seconds=60
if [ $# -ge 1 ]; then
  # Read as the tools read their numbers (060 is 60), given to the targets
  # without leading zeros.
  source "$(dirname "$0")/whole_number.sh"
  if ! seconds="$(whole_number "$1" 1 999999)"; then
    echo "fuzz: SECONDS '$1' is not a whole decimal number from 1 to 999999" >&2
    echo "$usage" >&2
    exit 2
  fi
fi
cd "$(dirname "$0")/.."
targets=(lz archive tables save stage)
work=""
scratch=""
keep_work=0
running=""  # the target being run, and the process running it
fuzzer_pid=""
cleanup() {
  if [ -n "$scratch" ]; then rm -rf -- "$scratch"; fi
  if [ -n "$work" ] && [ "$keep_work" = 0 ]; then rm -rf -- "$work"; fi
}
# An interrupt stops the target running, says so, and leaves nothing behind.
interrupted() {
  trap '' INT TERM
  if [ -n "$fuzzer_pid" ]; then
    kill -TERM "$fuzzer_pid" 2>/dev/null || true
    wait "$fuzzer_pid" 2>/dev/null || true
  fi
  echo "fuzz: interrupted (SIG$1)${running:+ while fuzz_$running ran}; nothing kept" >&2
  exit "$2"
}
trap cleanup EXIT
trap 'interrupted INT 130' INT
trap 'interrupted TERM 143' TERM
bash scripts/setup.sh --fuzz
CXX=clang++-14 cmake -S . -B build-fuzz -DKORR_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${targets[@]/#/fuzz_}"
work="$(mktemp -d "${TMPDIR:-/tmp}/korr_fuzz.XXXXXX")"
# The scratch files the targets read and write, in a directory of this run's
# own: under TMPDIR when it is set, else in memory where /dev/shm can be
# written, else under /tmp.
if [ -n "${TMPDIR:-}" ]; then
  scratch="$(mktemp -d "$TMPDIR/korr_fuzz_scratch.XXXXXX")"
else
  scratch="$(mktemp -d /dev/shm/korr_fuzz_scratch.XXXXXX 2>/dev/null ||
    mktemp -d /tmp/korr_fuzz_scratch.XXXXXX)"
fi
export KORR_FUZZ_SCRATCH="$scratch"
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  corpus=()
  [ -d fuzz/corpus/"$t" ] && corpus=(fuzz/corpus/"$t")
  # A target's dictionary (fuzz/fuzz_NAME.dict) gives it the values at the ends of its ranges.
  dict=()
  [ -f fuzz/fuzz_"$t".dict ] && dict=(-dict=fuzz/fuzz_"$t".dict)
  # Run in the background and waited for, so that an interrupt reaches the
  # trap at once rather than when the target's time is up.
  running="$t"
  build-fuzz/fuzz_"$t" -max_total_time="$seconds" "${dict[@]}" -artifact_prefix="$work/" \
    "$work/$t" "${corpus[@]}" </dev/null &
  fuzzer_pid=$!
  status=0
  wait "$fuzzer_pid" || status=$?
  fuzzer_pid=""
  if [ "$status" = 72 ]; then
    # libFuzzer's status when a signal stopped it from outside this run.
    interrupted INT 130
  fi
  if [ "$status" != 0 ]; then
    keep_work=1
    failed=()
    for f in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
      if [ -f "$f" ]; then failed+=("$f"); fi
    done
    if [ ${#failed[@]} -eq 0 ]; then
      echo "fuzz: fuzz_$t failed (exit status $status) and wrote no input that failed;" \
        "its corpus stays in $work (remove it with rm -rf $work)" >&2
      exit 1
    fi
    echo "fuzz: fuzz_$t failed (exit status $status); the inputs that failed:" >&2
    for f in "${failed[@]}"; do echo "  $f" >&2; done
    echo "  run one again with $PWD/build-fuzz/fuzz_$t FILE;" \
      "they and the corpus stay in $work until rm -rf $work" >&2
    exit 1
  fi
done
running=""
echo "fuzz: all ${#targets[@]} targets ran $seconds s clean"
