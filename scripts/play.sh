#!/usr/bin/env bash
# Sets up, builds and starts the game on the demo asset tree (or on the tree
# named by KORR_ASSETS).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Only what playing needs: the game and the demo asset tree (plain and packed).
bash scripts/build.sh korrindal korr_demo
game="$PWD/build/korrindal"
assets="${KORR_ASSETS:-$PWD/build/demo}"
if [ ! -d "$assets" ]; then
  echo "play: no asset tree at $assets" >&2
  exit 1
fi
cd "$assets"
exec "$game"
