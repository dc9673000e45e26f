#!/usr/bin/env bash
# Builds the project and runs every benchmark, printing their figures. Their
# scratch files go in a directory of this run's own (korr_bench.XXXXXX under
# TMPDIR, else /tmp), removed however the run ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
scratch="$(mktemp -d "${TMPDIR:-/tmp}/korr_bench.XXXXXX")"
trap 'rm -rf -- "$scratch"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
export TMPDIR="$scratch"
for b in build/bench_*; do
  [ -x "$b" ] || continue
  echo "== ${b#build/}"
  "$b"
  echo
done
