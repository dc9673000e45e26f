#!/usr/bin/env bash
# Random-input soak under AddressSanitizer and UndefinedBehaviorSanitizer:
#   bash scripts/soak.sh [FRAMES] [SEED]      (default 100000 frames, seed 1)
# Builds build-asan/ (sanitized), writes its demo tree and runs korr_soak over
# every area, room and menu with random input, felling a boss room's boss
# every second segment so that the area clear, the ending and their saves run
# too. Any sanitizer report, broken object table or clearing that never
# reached its result screens fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-100000}"
seed="${2:-1}"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORR_SANITIZE=ON >/dev/null
cmake --build build-asan -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target korr_soak korr_demo >/dev/null
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
./build-asan/korr_soak --assets build-asan/demo --frames "$frames" --seed "$seed"
