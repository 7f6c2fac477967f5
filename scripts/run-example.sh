#!/usr/bin/env bash
# Builds qlrun and runs one example BASIC program through it.
#   bash scripts/run-example.sh            runs examples/primes.bas
#   bash scripts/run-example.sh loops      runs examples/loops.bas
#   bash scripts/run-example.sh my.bas     runs any program file
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-primes}
if [ ! -f "$program" ]; then
  program=examples/${program%.bas}.bas
fi
if [ ! -f "$program" ]; then
  echo "run-example.sh: no such program: ${1:-primes} (examples: $(cd examples && echo *.bas))" >&2
  exit 1
fi

cmake --preset dev >/dev/null
cmake --build --preset dev --target qlrun -j "$(nproc)"

echo "== qlrun $program"
build/dev/hosts/qlrun/qlrun "$program"
