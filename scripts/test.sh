#!/usr/bin/env bash
# Builds and runs every test: the 64-bit build, the sanitizer build, the
# 32-bit build and the ThreadSanitizer build of the library and its thread
# tests. Any failure fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

for preset in dev asan i386 tsan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
