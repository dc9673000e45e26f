#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test,
# with a line as each step starts (and the time taken so far).
set -euo pipefail
cd "$(dirname "$0")/.."
step() { printf 'test: %s (at %dm%02ds)\n' "$1" $((SECONDS / 60)) $((SECONDS % 60)); }
step "setup: the Debian packages (scripts/setup.sh)"
bash scripts/setup.sh
step "build: every target into build/ (scripts/build.sh)"
bash scripts/build.sh
# A short random-input soak under the sanitizers (the long one: scripts/soak.sh).
step "soak: a short random-input soak under the sanitizers (scripts/soak.sh 20000 7)"
bash scripts/soak.sh 20000 7
cd build
# As many tests at once as processors, or CTEST_PARALLEL_LEVEL, else
# CMAKE_BUILD_PARALLEL_LEVEL, when set (a shared machine holds them back).
jobs="${CTEST_PARALLEL_LEVEL:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}"
step "ctest: every test in build/, $jobs at once"
ctest --output-on-failure -j "$jobs"
step "done: every test passed"
