#!/usr/bin/env bash
# Builds the project and runs every benchmark, printing their figures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
for b in build/bench_*; do
  [ -x "$b" ] || continue
  echo "== ${b#build/}"
  "$b"
  echo
done
