#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
# A short random-input soak under the sanitizers (the long one: scripts/soak.sh).
bash scripts/soak.sh 20000 7
cd build
# As many tests at once as processors, or CTEST_PARALLEL_LEVEL, else
# CMAKE_BUILD_PARALLEL_LEVEL, when set (a shared machine holds them back).
ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}"
