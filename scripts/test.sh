#!/usr/bin/env bash
# Builds and runs every test: the 64-bit build (library, hosts and their GUI
# tests offscreen and under a virtual X display), the sanitizer build, the
# 32-bit build (quill32 and jotter, under qemu-i386 where the kernel cannot
# run 32-bit programs), the ThreadSanitizer build (library and Parapix), and
# the Windows builds (quill64.dll under Wine; quill32.dll's export table).
# Any failure fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

for preset in dev asan i386 tsan win64 win32; do
  echo "== $preset"
  start=$SECONDS
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
  echo "== $preset took $((SECONDS - start)) s"
done
