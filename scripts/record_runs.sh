#!/usr/bin/env bash
# Remakes the references of the recorded runs (tests/data/runs/NAME.tsv):
#   bash scripts/record_runs.sh [NAME...]      (default: every run)
# Builds the runner, the demo tree and the tests into build/, plays each run
# (the table in tests/recorded_runs_test.cpp) through korr_runner --record,
# prints for each what changed against its reference (unchanged, new, or the
# first frame, slot and field that differ with both values, and how many
# recorded frames differ) and puts every changed record in place. Run it
# only on purpose: after a change meant to alter what happens on screen, a
# new run, or a change to the record's columns; then review the changes.
# A NAME that is not a run stops it with status 2 before anything is
# written; a run that fails stops it with status 1 and no reference changed.
set -euo pipefail
usage="usage: bash scripts/record_runs.sh [NAME...]   (names of the runs in tests/recorded_runs_test.cpp)"
for name in "$@"; do
  if [[ ! "$name" =~ ^[a-z0-9_]+$ ]]; then
    echo "record_runs: '$name' is not a run name (lower-case letters, digits and _)" >&2
    echo "$usage" >&2
    exit 2
  fi
done
cd "$(dirname "$0")/.."
if ! bash scripts/build.sh korr_runner korr_demo korr_tests >/dev/null; then
  echo "record_runs: the build of korr_runner, korr_demo and korr_tests in build/ failed" >&2
  exit 1
fi
suite="Runs/RecordedRunTest.ReplaysAsRecorded"
# The runs the test knows, one name a line.
known="$(build/korr_tests --gtest_list_tests --gtest_filter="$suite/*" | sed -n 's|^  ReplaysAsRecorded/\([a-z0-9_]*\).*|\1|p')"
if [ -z "$known" ]; then
  echo "record_runs: build/korr_tests lists no recorded run" >&2
  exit 1
fi
if [ $# -eq 0 ]; then
  runs="$known"
else
  runs=""
  for name in "$@"; do
    if ! grep -qx -- "$name" <<<"$known"; then
      echo "record_runs: '$name' is no run of tests/recorded_runs_test.cpp" >&2
      echo "$usage" >&2
      exit 2
    fi
    runs+="$name"$'\n'
  done
fi
scratch="$(mktemp -d "${TMPDIR:-/tmp}/korr_record_runs_XXXXXX")"
pending=""
trap 'rm -rf "$scratch"; [ -z "$pending" ] || rm -f "$pending"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir "$scratch/new"
# Each run is one test, run side by side.
failed=0
printf '%s\n' $runs | xargs -P "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" -I{} sh -c \
  'KORR_RECORD_RUNS_INTO="$1/new" build/korr_tests --gtest_filter="$2/$3" >"$1/$3.log" 2>&1 ||
     { echo "record_runs: the run $3 failed:" >&2; tail -n 20 "$1/$3.log" >&2; exit 1; }' \
  sh "$scratch" "$suite" {} || failed=1
for name in $runs; do
  if [ ! -f "$scratch/new/$name.tsv" ] || [ ! -f "$scratch/new/$name.summary" ]; then
    echo "record_runs: the run $name wrote no record" >&2
    failed=1
  fi
done
if [ "$failed" != 0 ]; then
  echo "record_runs: no reference was changed" >&2
  exit 1
fi
changed=0
for name in $runs; do
  cat "$scratch/new/$name.summary"
  target="tests/data/runs/$name.tsv"
  if ! cmp -s "$scratch/new/$name.tsv" "$target"; then
    # Written beside the reference, then put in its place whole.
    pending="$target.recording"
    cp "$scratch/new/$name.tsv" "$pending"
    mv -f "$pending" "$target"
    pending=""
    changed=$((changed + 1))
  fi
done
# References no run makes any longer are named, and left where they are.
for file in tests/data/runs/*.tsv; do
  name="$(basename "$file" .tsv)"
  grep -qx -- "$name" <<<"$known" || echo "$name: no run makes tests/data/runs/$name.tsv (left as it is)"
done
echo "record_runs: $changed of $(printf '%s\n' $runs | grep -c .) references written"
