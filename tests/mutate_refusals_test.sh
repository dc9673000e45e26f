#!/usr/bin/env bash
# scripts/mutate.py, given a file it cannot sweep, names the file and the
# reason and exits 2 before anything else (--list makes it go no further
# than listing, so a file wrongly let through shows as a status of 0). File
# names are taken from the project's root.
set -uo pipefail
cd "$(dirname "$0")/.."
# The sweep works on a git work tree only: elsewhere (an unpacked archive of
# the sources) there is nothing to check.
git rev-parse --show-toplevel >/dev/null 2>&1 || exit 77
tmp="$(mktemp -d "${TMPDIR:-/tmp}/korr_mutate_test.XXXXXX")"
trap 'rm -rf -- "$tmp"' EXIT
touch "$tmp/elsewhere.cpp"
failed=0
# FILE|the reason it is refused
cases=(
  "src/platform/device_sdl.cpp|a device backend, built apart from the game library"
  "src/platform/device_null.cpp|a device backend, built apart from the game library"
  "src/stage/no_such_file.cpp|no such file"
  "src/stage/stage.h|not a .cpp file"
  "tools/runner.cpp|not in the game library"
  "src/main.cpp|not in the game library"
  "src/stage|not a file"
  "$tmp/elsewhere.cpp|outside this tree"
)
for c in "${cases[@]}"; do
  file="${c%%|*}" why="${c#*|}"
  # A file of the library beside it is not enough to let it through.
  out="$(python3 scripts/mutate.py --list src/stage/stage.cpp "$file" 2>&1)"
  status=$?
  if [ "$status" != 2 ] || ! grep -qF "mutate: $file: $why" <<<"$out"; then
    echo "FAIL: $file: status $status (2 expected), output:"
    head -n 3 <<<"$out"
    failed=1
  fi
done
# The library's files pass: a boss file at depth, the SSSE3 decoder.
out="$(python3 scripts/mutate.py --list src/stage/bosses/boss_01.cpp src/archive/lz_decode_ssse3.cpp 2>&1)"
status=$?
if [ "$status" != 0 ] || ! grep -q "^[0-9]* mutants$" <<<"$out"; then
  echo "FAIL: the library's own files: status $status, output:"
  tail -n 3 <<<"$out"
  failed=1
fi
# File names are taken from the project's root, wherever the sweep is
# started: from src/stage/, src/stage/meter.cpp is the file, meter.cpp none.
out="$(cd src/stage && python3 ../../scripts/mutate.py --list --max 1 src/stage/meter.cpp 2>&1)"
status=$?
if [ "$status" != 0 ] || ! grep -q "^src/stage/meter.cpp:" <<<"$out"; then
  echo "FAIL: src/stage/meter.cpp from src/stage/: status $status, output:"
  tail -n 3 <<<"$out"
  failed=1
fi
out="$(cd src/stage && python3 ../../scripts/mutate.py --list meter.cpp 2>&1)"
status=$?
if [ "$status" != 2 ] || ! grep -qF "mutate: meter.cpp: no such file" <<<"$out"; then
  echo "FAIL: meter.cpp from src/stage/: status $status (2 expected), output:"
  head -n 3 <<<"$out"
  failed=1
fi
exit "$failed"
