#!/usr/bin/env bash
# Builds the optimised library and the side-by-side benchmarks, runs them in
# one go on this machine and prints the tables (Markdown), which are also
# kept in build/bench/results/report.md with the raw JSON beside them.
#
#   scripts/bench.sh                       everything
#   scripts/bench.sh expressions scaling   only the parts named
#                                          (expressions, scaling, programs,
#                                          instructions)
#
# The peers (muparser, Lua, LuaJIT, yabasic, bwbasic) come from scripts/install.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

parts=("$@")
[ ${#parts[@]} -eq 0 ] && parts=(expressions scaling programs)
for part in "${parts[@]}"; do
  case "$part" in
    expressions|scaling|programs|instructions) ;;
    *) echo "bench.sh: unknown part '$part' (expressions, scaling, programs, instructions)" >&2; exit 2 ;;
  esac
done

missing=()
for tool in yabasic bwbasic lua5.4 luajit python3 pkg-config /usr/bin/time valgrind; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
for module in muparser lua5.4; do
  pkg-config --exists "$module" 2>/dev/null || missing+=("$module (development files)")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "bench.sh: missing ${missing[*]}; run scripts/install.sh first" >&2
  exit 2
fi

echo "== build (bench preset)" >&2
cmake --preset bench >/dev/null
cmake --build --preset bench -j 2 --target compare_expressions compare_scaling qlrun native_programs >&2

build=build/bench
compare=$build/bench/compare
results=$build/results
mkdir -p "$results"
report=$results/report.md
{
  echo "# Benchmark run of $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo
  echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores, $(uname -sr)."
  echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)."
  echo
} | tee "$report"

status=0
for part in "${parts[@]}"; do
  case "$part" in
    expressions)
      echo "== expressions (about two minutes)" >&2
      "$compare/compare_expressions" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_min_time=0.2 --benchmark_out="$results/expressions.json" --benchmark_out_format=json \
        >"$results/expressions.txt"
      python3 bench/compare/report.py expressions "$results/expressions.json" | tee -a "$report" || status=1
      ;;
    scaling)
      echo "== scaling (a few minutes)" >&2
      "$compare/compare_scaling" --benchmark_min_time=0.2 \
        --benchmark_out="$results/scaling.json" --benchmark_out_format=json >"$results/scaling.txt"
      python3 bench/compare/report.py scaling "$results/scaling.json" | tee -a "$report" || status=1
      echo "== scaling, cold: a new process per program size (about a minute)" >&2
      python3 bench/compare/report.py cold --build "$build" | tee -a "$report" || status=1
      ;;
    instructions)
      echo "== instructions per evaluation under callgrind (about a minute)" >&2
      python3 bench/compare/report.py instructions --build "$build" | tee -a "$report" || status=1
      ;;
    programs)
      echo "== BASIC programs (several minutes: bwbasic is slow)" >&2
      python3 bench/compare/report.py programs --build "$build" | tee -a "$report" || status=1
      ;;
  esac
done
echo "bench.sh: tables kept in $report" >&2
exit $status
