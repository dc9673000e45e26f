#!/usr/bin/env bash
# Mutation sweep over the given source files: see scripts/mutate.py and the
# README ("Mutation sweep"). Not part of CI.
#   scripts/mutate.sh [-j N] [--e2e] [--max N [--seed S]] [--lines A-B] [--list] FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd .. && pwd)}"
exec python3 scripts/mutate.py "$@"
