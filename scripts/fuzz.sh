#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz) and runs each for a bounded time.
#
#   bash scripts/fuzz.sh [seconds per target] [target...]
#
# Seeds come from the tests' fixtures (tests/**), the example programs and the saved regressions
# (fuzz/regressions/<target>/). New inputs collect in build/fuzz/corpus/<target>,
# which later runs start from. A crash, leak, hang or sanitizer report stops
# with the failing input in build/fuzz/findings/<target>/ and fails the script;
# copy that input to fuzz/regressions/<target>/ once the fault is understood.
# Default: 60 seconds each. A long local run: bash scripts/fuzz.sh 3600
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # Every target has its fuzz/<target>_target.cpp, as fuzz/CMakeLists.txt reads them.
  for source in fuzz/*_target.cpp; do
    name=${source##*/}
    targets+=("${name%_target.cpp}")
  done
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

# Absolute paths: a target may change the current directory while it runs
# (host_statements runs each program in a scratch directory), and libFuzzer
# writes a finding the moment it happens.
build=$PWD/build/fuzz
seeds=$build/seeds
find tests examples -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.bas' -o -path '*/data/*' \) -print0 |
  xargs -0 "$build/fuzz/fuzz_seeds" "$seeds" >/dev/null

# Reports go to the console; a leak of the library is a failure like a crash.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=0
total_runs=0
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  regressions=$PWD/fuzz/regressions/$target
  mkdir -p "$corpus" "$findings" "$regressions"
  log=$build/$target.log
  echo "== fuzz $target for ${seconds}s"
  if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -max_len=8192 -dict="$PWD/fuzz/quill.dict" -print_final_stats=1 -artifact_prefix="$findings/" \
       "$corpus" "$seeds" "$regressions" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    echo "   ${runs:-?} executions, corpus $(find "$corpus" -type f | wc -l) inputs"
    total_runs=$((total_runs + ${runs:-0}))
  else
    failed=$((failed + 1))
    echo "!! fuzz $target found a fault; input in $findings/, log $log:"
    grep -v '^#' "$log" | tail -n 60
  fi
done
echo "== fuzzing: ${#targets[@]} targets, ${seconds}s each, $total_runs executions"
echo "fuzz: $((${#targets[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
