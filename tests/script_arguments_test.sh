#!/usr/bin/env bash
# The scripts check what they are given before they install or build
# anything: soak.sh and fuzz.sh refuse a bad or extra argument, and
# record_runs.sh a name that cannot be a run's (status 2, a first line naming
# it, nothing built or written), play.sh a KORR_ASSETS that names no directory
# (status 1, its full path, a relative one taken from where play.sh was run).
# With good arguments the values reach what they are for (and fuzz.sh puts
# its targets' scratch directory under TMPDIR).
# They run as copies in a scratch tree whose setup.sh, build.sh, cmake (first
# on PATH), korr_soak and korrindal only leave a mark, so a refusal that came
# too late shows as a mark; good arguments, which must leave marks, show that
# the marks work.
set -uo pipefail
cd "$(dirname "$0")/.."
tmp="$(mktemp -d "${TMPDIR:-/tmp}/korr_script_args_test.XXXXXX")"
trap 'rm -rf -- "$tmp"' EXIT
mkdir -p "$tmp/tree/scripts" "$tmp/bin" "$tmp/home"
cp scripts/soak.sh scripts/fuzz.sh scripts/play.sh scripts/record_runs.sh scripts/whole_number.sh "$tmp/tree/scripts/"
# setup.sh fails unless told otherwise, so that fuzz.sh stops there.
cat >"$tmp/tree/scripts/setup.sh" <<'STUB'
echo "setup.sh $*" >>"$KORR_TEST_MARKS"
exit "${KORR_TEST_SETUP_STATUS:-1}"
STUB
# build.sh makes the demo tree's directory and a korrindal that names the
# directory it was started in.
cat >"$tmp/tree/scripts/build.sh" <<'STUB'
echo "build.sh $*" >>"$KORR_TEST_MARKS"
cd "$(dirname "$0")/.."
mkdir -p build/demo
printf '#!/bin/sh\necho "korrindal in $PWD" >>"$KORR_TEST_MARKS"\n' >build/korrindal
chmod +x build/korrindal
STUB
# The configure step makes its build directory, the build step a korr_soak
# there that leaves the arguments it was given as a mark, and fuzz targets
# that leave the scratch directory fuzz.sh gave them and their first argument
# (the time).
cat >"$tmp/bin/cmake" <<'STUB'
#!/usr/bin/env bash
echo "cmake $*" >>"$KORR_TEST_MARKS"
if [ "$1" = --build ]; then
  printf '#!/bin/sh\necho "korr_soak $*" >>"$KORR_TEST_MARKS"\n' >"$2/korr_soak"
  for t in lz archive tables save stage; do
    printf '#!/bin/sh\necho "fuzz_%s scratch $KORR_FUZZ_SCRATCH $1" >>"$KORR_TEST_MARKS"\n' "$t" >"$2/fuzz_$t"
  done
  chmod +x "$2"/korr_soak "$2"/fuzz_*
else
  mkdir -p "$4"
fi
STUB
chmod +x "$tmp/bin/cmake"
failed=0

# Runs a script of the copy from $tmp/home with a fresh HOME and TMPDIR
# there, and the environment given before it (NAME=VALUE ... SCRIPT ARGS...);
# sets status, err and marks. What an earlier run made is cleared first.
run() {
  local env=()
  while [[ "$1" == *=* ]]; do
    env+=("$1")
    shift
  done
  local script="$1"
  shift
  rm -rf "$tmp/marks" "$tmp/err" "$tmp"/tree/build* "$tmp"/home/*
  mkdir -p "$tmp/home/my/tree"
  (cd "$tmp/home" && env HOME="$tmp/home" TMPDIR="$tmp/home" PATH="$tmp/bin:$PATH" \
    KORR_TEST_MARKS="$tmp/marks" "${env[@]}" timeout 20 bash "$tmp/tree/scripts/$script" "$@" \
    </dev/null >/dev/null 2>"$tmp/err")
  status=$?
  err="$(cat "$tmp/err")"
  marks="$(cat "$tmp/marks" 2>/dev/null)"
}

# SCRIPT|ARGUMENTS, one word each ('' for an empty one)|the first line on
# standard error.
refused=(
  "soak.sh|abc|soak: FRAMES 'abc' is not a whole decimal number from 1 to 2147483647"
  "soak.sh|0|soak: FRAMES '0' is not a whole decimal number from 1 to 2147483647"
  "soak.sh|2147483648|soak: FRAMES '2147483648' is not a whole decimal number from 1 to 2147483647"
  "soak.sh|99999999999999999999|soak: FRAMES '99999999999999999999' is not a whole decimal number from 1 to 2147483647"
  "soak.sh|-5|soak: FRAMES '-5' is not a whole decimal number from 1 to 2147483647"
  "soak.sh|''|soak: FRAMES '' is not a whole decimal number from 1 to 2147483647"
  "soak.sh|-0|soak: FRAMES '-0' is not a whole decimal number from 1 to 2147483647"
  "soak.sh|+5|soak: FRAMES '+5' is not a whole decimal number from 1 to 2147483647"
  "soak.sh|000|soak: FRAMES '000' is not a whole decimal number from 1 to 2147483647"
  "soak.sh|10 -0|soak: SEED '-0' is not a whole decimal number from 0 to 4294967295"
  "soak.sh|10 00000000004294967296|soak: SEED '00000000004294967296' is not a whole decimal number from 0 to 4294967295"
  "soak.sh|10 4294967296|soak: SEED '4294967296' is not a whole decimal number from 0 to 4294967295"
  "soak.sh|10 0x10|soak: SEED '0x10' is not a whole decimal number from 0 to 4294967295"
  "soak.sh|10 1e3|soak: SEED '1e3' is not a whole decimal number from 0 to 4294967295"
  "soak.sh|10 1 extra|soak: 'extra' after FRAMES and SEED: at most two arguments"
  "soak.sh|10 1 2 3|soak: '2' '3' after FRAMES and SEED: at most two arguments"
  "soak.sh|abc 1 extra|soak: 'extra' after FRAMES and SEED: at most two arguments"
  "fuzz.sh|abc|fuzz: SECONDS 'abc' is not a whole decimal number from 1 to 999999"
  "fuzz.sh|0|fuzz: SECONDS '0' is not a whole decimal number from 1 to 999999"
  "fuzz.sh|1000000|fuzz: SECONDS '1000000' is not a whole decimal number from 1 to 999999"
  "fuzz.sh|''|fuzz: SECONDS '' is not a whole decimal number from 1 to 999999"
  "fuzz.sh|000|fuzz: SECONDS '000' is not a whole decimal number from 1 to 999999"
  "fuzz.sh|-0|fuzz: SECONDS '-0' is not a whole decimal number from 1 to 999999"
  "fuzz.sh|-5|fuzz: SECONDS '-5' is not a whole decimal number from 1 to 999999"
  "fuzz.sh|+5|fuzz: SECONDS '+5' is not a whole decimal number from 1 to 999999"
  "fuzz.sh|0x10|fuzz: SECONDS '0x10' is not a whole decimal number from 1 to 999999"
  "fuzz.sh|01000000|fuzz: SECONDS '01000000' is not a whole decimal number from 1 to 999999"
  "fuzz.sh|1 extra|fuzz: 'extra' after SECONDS: at most one argument"
  "record_runs.sh|Room13|record_runs: 'Room13' is not a run name (lower-case letters, digits and _)"
  "record_runs.sh|''|record_runs: '' is not a run name (lower-case letters, digits and _)"
  "record_runs.sh|../room13|record_runs: '../room13' is not a run name (lower-case letters, digits and _)"
  "record_runs.sh|room13_full_strength area-0|record_runs: 'area-0' is not a run name (lower-case letters, digits and _)"
  "record_runs.sh|-h|record_runs: '-h' is not a run name (lower-case letters, digits and _)"
)
for c in "${refused[@]}"; do
  IFS='|' read -r script words want <<<"$c"
  args=()
  for w in $words; do
    if [ "$w" = "''" ]; then args+=(""); else args+=("$w"); fi
  done
  run "$script" "${args[@]}"
  made="$(ls -d "$tmp"/tree/build* 2>/dev/null; ls "$tmp/home" | grep -vx my)"
  if [ "$status" != 2 ] || [ "$(head -n 1 <<<"$err")" != "$want" ] || [ -n "$marks" ] || [ -n "$made" ]; then
    echo "FAIL: $script $words: status $status (2 expected)"
    echo "  first line:  $(head -n 1 <<<"$err")"
    echo "  expected:    $want"
    [ -z "$marks" ] || echo "  it went on to run: $marks"
    [ -z "$made" ] || echo "  it made: $made"
    failed=1
  fi
done

# play.sh: a KORR_ASSETS naming no directory, from where it was run.
missing=(
  "missing/tree|play: KORR_ASSETS: no asset tree at $tmp/home/missing/tree (missing/tree, taken from where play.sh was run)"
  "$tmp/none|play: KORR_ASSETS: no asset tree at $tmp/none"
  "../home/my/tree/file|play: KORR_ASSETS: no asset tree at $tmp/home/../home/my/tree/file (../home/my/tree/file, taken from where play.sh was run)"
)
for c in "${missing[@]}"; do
  given="${c%%|*}" want="${c#*|}"
  touch "$tmp/home/my/tree/file"
  run KORR_TEST_SETUP_STATUS=0 KORR_ASSETS="$given" play.sh
  if [ "$status" != 1 ] || [ "$err" != "$want" ] || [ -n "$marks" ]; then
    echo "FAIL: KORR_ASSETS=$given play.sh: status $status (1 expected)"
    echo "  said:     $err"
    echo "  expected: $want"
    [ -z "$marks" ] || echo "  it went on to run: $marks"
    failed=1
  fi
done

# Good arguments go on to the build and the run. Values reach korr_soak and
# the fuzz targets as decimal numbers without leading zeros; the
# fuzz targets' scratch directory is under TMPDIR, else in /dev/shm where it
# can be written; the game starts in the tree KORR_ASSETS names, from where
# play.sh was run. (ARGUMENTS|a pattern of the last mark.)
memory=/tmp
[ -w /dev/shm ] && memory=/dev/shm
good=(
  "soak.sh 2147483647 4294967295|korr_soak --assets build-asan/demo --frames 2147483647 --seed 4294967295 --progress 30"
  "soak.sh 0070 010|korr_soak --assets build-asan/demo --frames 70 --seed 10 --progress 30"
  "soak.sh 1 000|korr_soak --assets build-asan/demo --frames 1 --seed 0 --progress 30"
  "soak.sh|korr_soak --assets build-asan/demo --frames 100000 --seed 1 --progress 30"
  "fuzz.sh 999999|setup.sh --fuzz"
  "fuzz.sh|setup.sh --fuzz"
  "KORR_TEST_SETUP_STATUS=0 fuzz.sh 1|fuzz_stage scratch $tmp/home/korr_fuzz_scratch.?????? -max_total_time=1"
  "KORR_TEST_SETUP_STATUS=0 TMPDIR= fuzz.sh 1|fuzz_stage scratch $memory/korr_fuzz_scratch.?????? -max_total_time=1"
  "KORR_TEST_SETUP_STATUS=0 fuzz.sh 060|fuzz_stage scratch $tmp/home/korr_fuzz_scratch.?????? -max_total_time=60"
  "KORR_TEST_SETUP_STATUS=0 fuzz.sh 0999999|fuzz_stage scratch $tmp/home/korr_fuzz_scratch.?????? -max_total_time=999999"
  "KORR_TEST_SETUP_STATUS=0 fuzz.sh|fuzz_stage scratch $tmp/home/korr_fuzz_scratch.?????? -max_total_time=60"
  "KORR_TEST_SETUP_STATUS=0 KORR_ASSETS=my/tree play.sh|korrindal in $tmp/home/my/tree"
  "KORR_TEST_SETUP_STATUS=0 KORR_ASSETS=$tmp/home/my/tree play.sh|korrindal in $tmp/home/my/tree"
  "KORR_TEST_SETUP_STATUS=0 play.sh|korrindal in $tmp/tree/build/demo"
  "KORR_TEST_SETUP_STATUS=0 KORR_ASSETS= play.sh|korrindal in $tmp/tree/build/demo"
)
for c in "${good[@]}"; do
  want="${c#*|}"
  read -r -a words <<<"${c%%|*}"
  run "${words[@]}"
  # shellcheck disable=SC2053 # want is a pattern
  if [ "$status" = 2 ] || [[ "$(tail -n 1 <<<"$marks")" != $want ]]; then
    echo "FAIL: ${c%%|*}: status $status, its last step: '$(tail -n 1 <<<"$marks")'"
    echo "  expected: '$want'"
    echo "  $err"
    failed=1
  fi
done
exit "$failed"
