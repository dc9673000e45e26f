#!/usr/bin/env bash
# Random-input soak under AddressSanitizer and UndefinedBehaviorSanitizer:
#   bash scripts/soak.sh [FRAMES] [SEED]      (default 100000 frames, seed 1)
# Builds build-asan/ (sanitized), writes its demo tree and runs korr_soak over
# every area, room and menu with random input, felling a boss room's boss
# every second segment so that the area clear, the ending and their saves run
# too. Any sanitizer report, broken object table or clearing that never
# reached its result screens fails the run.
# The build prints a line at every tenth of its progress (its whole output
# goes to build-asan/build.log), the soak a line every 30 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-100000}"
seed="${2:-1}"
echo "soak: building build-asan/ with the sanitizers (korr_soak and its demo tree; minutes when new)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORR_SANITIZE=ON >/dev/null
log=build-asan/build.log
# Copies the build's output to the log and prints how far it has come, once
# for each tenth, never going back (make's "[ 45%]" or ninja's "[12/140]" lines;
# make counts each target of the build from 0 again).
progress() {
  local line pct last=-1
  while IFS= read -r line; do
    printf '%s\n' "$line" >&3
    if [[ "$line" =~ ^\[\ *([0-9]+)%\] ]]; then
      pct="${BASH_REMATCH[1]}"
    elif [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      pct=$((100 * BASH_REMATCH[1] / BASH_REMATCH[2]))
    else
      continue
    fi
    if [ "$pct" -lt 100 ] && [ $((pct / 10)) -gt "$last" ]; then
      last=$((pct / 10))
      echo "soak: build-asan/ ${pct}% built"
    fi
  done 3>"$log"
}
if ! cmake --build build-asan -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target korr_soak korr_demo 2>&1 |
  progress; then
  echo "soak: the sanitized build in build-asan/ failed; its last lines (all of it in $log):" >&2
  tail -n 40 "$log" >&2
  exit 1
fi
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
echo "soak: running $frames frames from seed $seed under the sanitizers (a line every 30 s)"
./build-asan/korr_soak --assets build-asan/demo --frames "$frames" --seed "$seed" --progress 30
