#!/usr/bin/env bash
# Sets up, builds and starts the game on the demo asset tree (or on the tree
# named by KORR_ASSETS, a relative path taken from where play.sh was run).
# A KORR_ASSETS that names no directory is refused (status 1, with its full
# path) before anything is installed or built.
set -euo pipefail
assets=""
if [ -n "${KORR_ASSETS:-}" ]; then
  assets="$KORR_ASSETS"
  given=""
  if [[ "$assets" != /* ]]; then
    assets="$PWD/$assets"
    given=" ($KORR_ASSETS, taken from where play.sh was run)"
  fi
  if [ ! -d "$assets" ]; then
    echo "play: KORR_ASSETS: no asset tree at $assets$given" >&2
    exit 1
  fi
fi
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Only what playing needs: the game and the demo asset tree (plain and packed).
bash scripts/build.sh korrindal korr_demo
game="$PWD/build/korrindal"
assets="${assets:-$PWD/build/demo}"
if [ ! -d "$assets" ]; then
  echo "play: no asset tree at $assets" >&2
  exit 1
fi
cd "$assets"
exec "$game"
