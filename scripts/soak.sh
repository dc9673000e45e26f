#!/usr/bin/env bash
# Random-input soak under AddressSanitizer and UndefinedBehaviorSanitizer:
#   bash scripts/soak.sh [FRAMES] [SEED]      (default 100000 frames, seed 1)
# Builds build-asan/ (sanitized), writes its demo tree and runs korr_soak over
# every area, room and menu with random input, felling a boss room's boss
# every second segment so that the area clear, the ending and their saves run
# too. Any sanitizer report, broken object table or clearing that never
# reached its result screens fails the run.
# FRAMES (1 to 2147483647) and SEED (0 to 4294967295) are whole decimal
# numbers; a bad value or a third argument stops it at once, before anything
# is built, with status 2.
# The build prints a line at each tenth of each of its two targets' progress
# (as make counts it), one as the demo tree is written and one 30 seconds
# after its last line while it goes on (its whole output goes to
# build-asan/build.log), the soak a line every 30 seconds.
set -euo pipefail
usage="usage: bash scripts/soak.sh [FRAMES] [SEED]   (FRAMES 1 to 2147483647, default 100000; SEED 0 to 4294967295, default 1)"
refuse() {
  echo "soak: $1" >&2
  echo "$usage" >&2
  exit 2
}
# FRAMES and SEED are read as the tools read their numbers.
source "$(dirname "$0")/whole_number.sh"
if [ $# -gt 2 ]; then
  shift 2
  refuse "$(printf "'%s' " "$@")after FRAMES and SEED: at most two arguments"
fi
frames=100000
seed=1
if [ $# -ge 1 ]; then
  frames="$(whole_number "$1" 1 2147483647)" ||
    refuse "FRAMES '$1' is not a whole decimal number from 1 to 2147483647"
fi
if [ $# -ge 2 ]; then
  # Given to korr_soak as plain decimal digits, without leading zeros.
  seed="$(whole_number "$2" 0 4294967295)" ||
    refuse "SEED '$2' is not a whole decimal number from 0 to 4294967295"
fi
cd "$(dirname "$0")/.."
echo "soak: building build-asan/ with the sanitizers (korr_soak and its demo tree; minutes when new)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORR_SANITIZE=ON >/dev/null
log=build-asan/build.log
: >"$log"
# Copies a build's output to the log and prints how far the target being
# built has come, once for each tenth, never going back (make's "[ 45%]" or
# ninja's "[12/140]" lines), a line as the demo tree is being written, and,
# 30 seconds after its last line (whether the build printed anything in
# between or not), one naming the last step the build began.
progress() {
  local target="$1" line="" part="" pct last=-1 said=$SECONDS step="none yet" ended=0 wait
  while [ "$ended" = 0 ]; do
    if [ $((SECONDS - said)) -ge 30 ]; then
      echo "soak: build-asan/ $target still building, $((SECONDS - said)) s since the last line (the build's last step: $step)"
      said=$SECONDS
    fi
    # Waits no longer than until that line is due.
    wait=$((30 - (SECONDS - said)))
    [ "$wait" -ge 1 ] || wait=1
    if IFS= read -r -t "$wait" part; then
      line+="$part"
    elif [ $? -gt 128 ]; then
      # No whole line yet: keep what came of it.
      line+="$part"
      continue
    else
      line+="$part"
      ended=1
      [ -n "$line" ] || break
    fi
    printf '%s\n' "$line" >&3
    if [[ "$line" =~ ^\[[\ 0-9/%]+\]\ (.*) ]]; then
      step="${BASH_REMATCH[1]}"
    fi
    if [[ "$line" == *"Writing the demo asset tree"* ]]; then
      echo "soak: writing the demo asset tree to build-asan/demo"
      said=$SECONDS
    elif [[ "$line" =~ ^\[\ *([0-9]+)%\] ]]; then
      pct="${BASH_REMATCH[1]}"
    elif [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      pct=$((100 * BASH_REMATCH[1] / BASH_REMATCH[2]))
    fi
    line=""
    if [ -n "${pct:-}" ] && [ "$pct" -lt 100 ] && [ $((pct / 10)) -gt "$last" ]; then
      last=$((pct / 10))
      echo "soak: build-asan/ $target ${pct}% built"
      said=$SECONDS
    fi
  done 3>>"$log"
}
# Each target is built on its own, and make counts each one's progress over
# everything it needs, what is already built included: so korr_demo, whose
# library korr_soak has built, starts near the end of its count.
for target in korr_soak korr_demo; do
  if ! cmake --build build-asan -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "$target" 2>&1 |
    progress "$target"; then
    echo "soak: the sanitized build of $target in build-asan/ failed; its last lines (all of it in $log):" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
done
echo "soak: build-asan/ built, with its demo tree"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
echo "soak: running $frames frames from seed $seed under the sanitizers (a line every 30 s)"
./build-asan/korr_soak --assets build-asan/demo --frames "$frames" --seed "$seed" --progress 30
