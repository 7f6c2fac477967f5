#!/usr/bin/env python3
"""Tables for the side-by-side benchmarks, printed as Markdown.

  report.py expressions RESULTS.json   expression text to value, per engine
  report.py scaling RESULTS.json       cost per item at each size
  report.py programs --build DIR       runs the BASIC programs in every language
  report.py cold --build DIR           a fresh process per program size
  report.py instructions --build DIR [--before DIR]
                                       instructions per evaluation (callgrind)

The first two read Google Benchmark's JSON output. The third runs each
program through qlrun, yabasic, bwbasic, Lua and the native C++
version, checks that all print the same result, and prints the median wall
time of each and the ratios to Quill. The fourth runs a generated program
of n lines "s = s + 1" through qlrun, Lua and yabasic, one new process per
run, and prints the time and peak memory of the whole process (load,
prepare, run, release). The fifth counts the instructions of one
evaluation of each text, seen once and evaluated again, under callgrind,
which a shared machine's load does not move. Exit status 1 when a check fails.
"""

import argparse
import json
import math
import os
import re
import resource
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = os.path.join(HERE, "..", "programs")

# Targets: how many times slower each peer must be than Quill.
EXPRESSION_TARGETS = {"muparser": 3.0, "lua": 3.0}
PROGRAM_TARGETS = {"yabasic": 2.0, "bwbasic": 50.0}
# The cold run of the largest program: Quill's peak memory at most this many
# MB, and its wall time at most this factor of Lua's.
COLD_PEAK_MB = 25.0
COLD_LUA_FACTOR = 2.0
# A series grows no faster than n log n when its cost per item grows by at
# most this factor more than log n does between the smallest and largest n.
GROWTH_TOLERANCE = 2.0


def load_benchmarks(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    return data.get("context", {}), data["benchmarks"]


def per_item_ns(entry):
    """Nanoseconds per item (evaluation, name or line) of one benchmark entry."""
    rate = entry.get("items_per_second")
    if not rate:
        return None
    return 1e9 / rate


def fmt_ns(value):
    if value is None:
        return "-"
    if value >= 100:
        return f"{value:,.0f}"
    if value >= 10:
        return f"{value:.1f}"
    return f"{value:.2f}"


def fmt_ratio(value):
    if value is None:
        return "-"
    return f"{value:.1f}x" if value >= 1 else f"{value:.2g}x"


def machine_line(context):
    cpus = context.get("num_cpus", "?")
    mhz = context.get("mhz_per_cpu", "?")
    load = context.get("load_avg")
    load_text = ", ".join(f"{value:.2f}" for value in load) if load else "?"
    return f"{cpus} CPUs at {mhz} MHz, load average {load_text}"


# ---- Expressions ----------------------------------------------------------------

def report_expressions(path):
    context, entries = load_benchmarks(path)
    # name -> engine -> ns per evaluation (median of the repetitions when present)
    table = {}
    for entry in entries:
        if entry.get("run_type") == "aggregate" and entry.get("aggregate_name") != "median":
            continue
        if entry.get("error_occurred"):
            continue
        name = entry.get("run_name", entry["name"])
        parts = name.split("/")
        engine = parts[-1]
        row = "whole set" if parts[0] == "set" else parts[1]
        table.setdefault(row, {})[engine] = per_item_ns(entry)

    # A text seen once (quill_once) against the peers that parse every time.
    print(f"Expression text to value, CPU ns per evaluation ({machine_line(context)}):\n")
    print("| expression | Quill | muparser set+eval | Lua load+call | muparser/Quill | Lua/Quill |")
    print("|---|---:|---:|---:|---:|---:|")
    failures = []
    for row, values in table.items():
        quill = values.get("quill_once")
        ratios = {}
        for peer in ("muparser", "lua"):
            peer_value = values.get(peer)
            ratios[peer] = peer_value / quill if quill and peer_value else None
        print(f"| {row} | {fmt_ns(quill)} | {fmt_ns(values.get('muparser'))} | {fmt_ns(values.get('lua'))} "
              f"| {fmt_ratio(ratios['muparser'])} | {fmt_ratio(ratios['lua'])} |")
        if row == "whole set":
            for peer, target in EXPRESSION_TARGETS.items():
                if ratios[peer] is None or ratios[peer] < target:
                    failures.append(f"{peer}/Quill on the whole set is {fmt_ratio(ratios[peer])}, target {target:.0f}x")
    print()

    # The same text again: Quill's compiled texts against parsed-once peers.
    print("The same text evaluated again, CPU ns per evaluation:\n")
    print("| expression | Quill | muparser bytecode | Lua loaded chunk | Quill/muparser bytecode | Quill once/again |")
    print("|---|---:|---:|---:|---:|---:|")
    for row, values in table.items():
        quill = values.get("quill")
        bytecode = values.get("muparser_bytecode")
        once = values.get("quill_once")
        print(f"| {row} | {fmt_ns(quill)} | {fmt_ns(bytecode)} | {fmt_ns(values.get('lua_loaded'))} "
              f"| {fmt_ratio(quill / bytecode if quill and bytecode else None)} "
              f"| {fmt_ratio(once / quill if quill and once else None)} |")
    print()
    verdict(failures, "expressions: Quill is at least 3x faster than muparser set+eval and Lua load+call")
    return 0


# ---- Scaling ------------------------------------------------------------------------

SERIES_TEXT = {
    "insert/shuffled": "insert n names into one bucket, shuffled order (ns per name)",
    "insert/ascending": "insert n names into one bucket, ascending order (ns per name)",
    "lookup": "evaluate 8 names in a bucket of n (ns per evaluation)",
    "prepare": "prepare a program of n lines (ns per line)",
}


def growth_exponent(points):
    """Least-squares slope of log(cost per item) over log(n)."""
    xs = [math.log(n) for n, _ in points]
    ys = [math.log(v) for _, v in points]
    mean_x, mean_y = statistics.fmean(xs), statistics.fmean(ys)
    num = sum((x - mean_x) * (y - mean_y) for x, y in zip(xs, ys))
    den = sum((x - mean_x) ** 2 for x in xs)
    return num / den if den else 0.0


def report_scaling(path):
    context, entries = load_benchmarks(path)
    series = {}
    skipped = {}
    big_o = {}
    for entry in entries:
        name = entry["name"]
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "BigO":
                key = name.replace("/manual_time", "").rsplit("_BigO", 1)[0]
                big_o[key] = entry.get("big_o", "?")
            continue
        parts = [p for p in name.split("/") if p != "manual_time"]
        n = int(parts[-1])
        key = "/".join(parts[:-1])
        if entry.get("error_occurred"):
            skipped.setdefault(key, []).append((n, entry.get("error_message", "")))
            continue
        series.setdefault(key, []).append((n, per_item_ns(entry)))

    print(f"Growth of costs with n ({machine_line(context)}):\n")
    failures = []
    for key, points in series.items():
        points.sort()
        print(f"{SERIES_TEXT.get(key, key)}:\n")
        print("| n | ns per item | per item vs smallest n | log n vs log of smallest n |")
        print("|---:|---:|---:|---:|")
        n0, v0 = points[0]
        for n, value in points:
            log_growth = math.log(n) / math.log(n0)
            print(f"| {n:,} | {fmt_ns(value)} | {value / v0:.2f} | {log_growth:.2f} |")
        for n, message in skipped.get(key, []):
            print(f"| {n:,} | {message} | | |")
        exponent = growth_exponent(points)
        n_last, v_last = points[-1]
        allowed = GROWTH_TOLERANCE * math.log(n_last) / math.log(n0)
        ok = v_last / v0 <= allowed and not skipped.get(key)
        fit = big_o.get(key, "?")
        print(f"\ncost per item grows like n^{exponent:.2f}; Google Benchmark's fit of the total: {fit}; "
              f"{'within' if ok else 'beyond'} n log n\n")
        if key != "lookup" and not ok:
            failures.append(f"{key}: cost per item x{v_last / v0:.1f} from n={n0:,} to n={n_last:,} "
                            f"(n log n allows about x{allowed / GROWTH_TOLERANCE:.2f})")
    verdict(failures, "scaling: insertion of n names and preparation of n lines grow no faster than n log n")
    return 0


# ---- BASIC programs -------------------------------------------------------------------

def qlrun_of(build):
    qlrun = os.path.join(os.path.abspath(build), "hosts", "qlrun", "qlrun")
    return lambda p: [qlrun, os.path.join(PROGRAMS, "quill", p + ".bas")]


def engines(build, before=None):
    compare = os.path.join(os.path.abspath(build), "bench", "compare")
    # "Quill before": another build's qlrun in the same rounds, for a change's before and after.
    earlier = [("Quill before", qlrun_of(before))] if before else []
    return earlier + [
        ("Quill", qlrun_of(build)),
        ("yabasic", lambda p: ["yabasic", os.path.join(PROGRAMS, "yabasic", p + ".yab")]),
        ("bwbasic", lambda p: ["bwbasic", os.path.join(PROGRAMS, "bwbasic", p + ".bas")]),
        ("Lua", lambda p: ["lua5.4", os.path.join(PROGRAMS, "lua", p + ".lua")]),
        # LuaJIT runs the Lua twins as they are: its interpreter alone, and
        # with its compiler.
        ("LuaJIT -joff", lambda p: ["luajit", "-joff", os.path.join(PROGRAMS, "lua", p + ".lua")]),
        ("LuaJIT", lambda p: ["luajit", os.path.join(PROGRAMS, "lua", p + ".lua")]),
        ("native", lambda p: [os.path.join(compare, "native_programs"), p]),
    ]


def children_cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_once(command):
    """Runs a command; gives (wall seconds, CPU seconds, last non-empty output line,
    exit status, error text)."""
    cpu_before = children_cpu_seconds()
    start = time.perf_counter()
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, cwd=PROGRAMS)
    elapsed = time.perf_counter() - start
    cpu = children_cpu_seconds() - cpu_before
    lines = [line.strip() for line in done.stdout.decode("latin-1").splitlines() if line.strip()]
    return elapsed, cpu, (lines[-1] if lines else ""), done.returncode, done.stderr.decode("latin-1").strip()


PROGRAM_ORDER = ["count", "matrix", "sieve", "gosub", "data", "branch", "search", "sort", "startup"]
# The start-up program shows what a process start costs each tool; it does
# no work worth comparing, so the targets leave it out.
NOT_JUDGED = {"startup"}


def report_programs(build, runs, only, before=None, skip=()):
    found = {f[:-4] for f in os.listdir(os.path.join(PROGRAMS, "quill")) if f.endswith(".bas")}
    names = [n for n in PROGRAM_ORDER if n in found] + sorted(found - set(PROGRAM_ORDER))
    if only:
        names = [n for n in names if n in only]
    tools = [t for t in engines(build, before) if t[0] not in skip]
    tool_names = [t for t, _ in tools]
    medians = {}
    broken = []
    for program in names:
        # Round robin, so that a burst of load hits every tool alike. Every
        # run's result is checked against the native one; a tool that needs
        # more than two seconds per run gets three runs.
        times = {tool: [] for tool in tool_names}
        cpu_times = {tool: [] for tool in tool_names}
        results = {}
        for round_number in range(runs):
            for tool, command in tools:
                if round_number >= 3 and times[tool] and times[tool][0] > 2.0:
                    continue
                elapsed, cpu, line, status, error = run_once(command(program))
                if status != 0:
                    broken.append(f"{program}: {tool} exited with {status}: {error[:200]}")
                results.setdefault(tool, set()).add(line)
                times[tool].append(elapsed)
                cpu_times[tool].append(cpu)
            reference = results["native"]
            wrong = [t for t in tool_names if results[t] != reference or len(reference) != 1]
            if wrong or broken:
                broken += [f"{program}: {t} printed {sorted(results[t])}, native printed {sorted(reference)}"
                           for t in wrong]
                break
        else:
            medians[program] = {
                "wall": {tool: statistics.median(values) for tool, values in times.items()},
                "cpu": {tool: statistics.median(values) for tool, values in cpu_times.items()},
                "cpu_least": {tool: min(values) for tool, values in cpu_times.items()},
                "result": next(iter(results["native"])),
            }
        print(f"  {program}: {'done' if program in medians else 'FAILED'}", file=sys.stderr)

    peers = [t for t in tool_names if t != "Quill"]
    failures = list(broken)
    # Wall time is what a user waits for; CPU time (user + system) is the
    # cross-check on a shared machine, where other work stretches wall time.
    # The least CPU time of the runs is what other work on a shared machine
    # disturbs least.
    for measure, title in (("wall", "median wall time"), ("cpu", "median CPU time (user + system)"),
                           ("cpu_least", "least CPU time (user + system)")):
        print(f"BASIC programs, {title} in ms over {runs} runs (3 for tools slower than 2 s):\n")
        print("| program | result | " + " | ".join(tool_names) + " |")
        print("|---|---:|" + "---:|" * len(tool_names))
        for program, row in medians.items():
            print(f"| {program} | {row['result']} | "
                  + " | ".join(f"{row[measure][t] * 1000:,.1f}" for t in tool_names) + " |")
        print(f"\nRatios of {title}, tool / Quill (above 1: Quill is faster):\n")
        print("| program | " + " | ".join(peers) + " |")
        print("|---|" + "---:|" * len(peers))
        for program, row in medians.items():
            ratios = {t: row[measure][t] / max(row[measure]["Quill"], 1e-6) for t in peers}
            print(f"| {program} | " + " | ".join(fmt_ratio(ratios[t]) for t in peers) + " |")
            if measure != "wall" or program in NOT_JUDGED:
                continue
            for peer, target in PROGRAM_TARGETS.items():
                if peer in ratios and ratios[peer] < target:
                    failures.append(f"{program}: {peer}/Quill is {fmt_ratio(ratios[peer])}, target {target:.0f}x")
        print()
    verdict(failures, "programs: Quill is at least 2x faster than yabasic and 50x faster than bwbasic on every program")
    return 1 if broken else 0


# ---- Cold runs: a fresh process per program size ------------------------------------

COLD_SIZES = [1000, 10000, 50000, 100000, 200000]
GNU_TIME = "/usr/bin/time"


def cold_programs(directory, n):
    """Writes the program of n lines "s = s + 1" in each language; gives the
    file of each tool."""
    body = "s = s + 1\n" * n
    texts = {
        "Quill": ("cold.bas", "s = 0\n" + body + "@print s\n"),
        "Lua": ("cold.lua", "local s = 0\n" + body + "print(s)\n"),
        "yabasic": ("cold.yab", "s = 0\n" + body + "print s\n"),
    }
    files = {}
    for tool, (name, text) in texts.items():
        path = os.path.join(directory, f"{n}-{name}")
        with open(path, "w", encoding="ascii") as f:
            f.write(text)
        files[tool] = path
    return files


def run_measured(command, directory):
    """Runs a command as a new process under GNU time; gives (wall seconds, CPU
    seconds, peak resident MB, last output line, exit status)."""
    # A child's peak memory counts what it held before exec too, and a
    # process forked from Python holds Python's memory until then: GNU time,
    # itself small, forks the tool and reports the tool's peak alone.
    # The CPU time comes from the kernel's account of GNU time and the tool.
    measures = os.path.join(directory, "time.txt")
    start = time.perf_counter()
    child = subprocess.Popen([GNU_TIME, "-f", "%M", "-o", measures] + command, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    output = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    with open(measures, encoding="ascii") as f:
        peak_kb = f.read().split()[-1]
    lines = [line.strip() for line in output.decode("latin-1").splitlines() if line.strip()]
    return (elapsed, usage.ru_utime + usage.ru_stime, int(peak_kb) / 1024.0, lines[-1] if lines else "",
            child.returncode)


def report_cold(build, runs):
    qlrun = os.path.join(os.path.abspath(build), "hosts", "qlrun", "qlrun")
    commands = {"Quill": lambda f: [qlrun, f], "Lua": lambda f: ["lua5.4", f], "yabasic": lambda f: ["yabasic", f]}
    tools = list(commands)
    rows = {}
    broken = []
    with tempfile.TemporaryDirectory(prefix="quill-cold-") as directory:
        for n in COLD_SIZES:
            files = cold_programs(directory, n)
            samples = {tool: [] for tool in tools}
            # Round robin, so that a burst of load hits every tool alike.
            for _ in range(runs):
                for tool in tools:
                    wall, cpu, peak, line, status = run_measured(commands[tool](files[tool]), directory)
                    if status != 0 or line != str(n):
                        broken.append(f"n={n}: {tool} exited with {status} and printed {line!r}, expected {n}")
                    samples[tool].append((wall, cpu, peak))
            rows[n] = {tool: tuple(statistics.median(s[k] for s in samples[tool]) for k in range(3))
                       for tool in tools}
            print(f"  cold n={n:,}: done", file=sys.stderr)

    print(f"Cold runs: a new process per run of a program of n lines `s = s + 1`, load + prepare + run + "
          f"release; medians of {runs} runs (wall ms / CPU ms / peak resident MB):\n")
    print("| n | " + " | ".join(f"{t} wall | {t} CPU | {t} MB" for t in tools) + " | Lua/Quill wall | yabasic/Quill wall |")
    print("|---:|" + "---:|" * (3 * len(tools) + 2))
    for n, row in rows.items():
        cells = " | ".join(f"{row[t][0] * 1000:,.1f} | {row[t][1] * 1000:,.1f} | {row[t][2]:,.1f}" for t in tools)
        quill_wall = max(row["Quill"][0], 1e-6)
        print(f"| {n:,} | {cells} | {fmt_ratio(row['Lua'][0] / quill_wall)} | "
              f"{fmt_ratio(row['yabasic'][0] / quill_wall)} |")
    print()
    per_line = []
    for tool in tools:
        (n0, r0), (n1, r1) = list(rows.items())[0], list(rows.items())[-1]
        extra_bytes = (r1[tool][2] - r0[tool][2]) * 1024 * 1024 / (n1 - n0)
        extra_ns = (r1[tool][1] - r0[tool][1]) * 1e9 / (n1 - n0)
        per_line.append(f"{tool} {extra_bytes:,.0f} bytes and {extra_ns:,.0f} ns of CPU")
    print("Cost of one more line, from the smallest to the largest n: " + "; ".join(per_line) + ".\n")

    failures = list(broken)
    largest = rows[COLD_SIZES[-1]]
    if largest["Quill"][2] > COLD_PEAK_MB:
        failures.append(f"n={COLD_SIZES[-1]:,}: Quill's peak memory {largest['Quill'][2]:.1f} MB, "
                        f"target {COLD_PEAK_MB:.0f} MB")
    if largest["Quill"][0] > COLD_LUA_FACTOR * largest["Lua"][0]:
        failures.append(f"n={COLD_SIZES[-1]:,}: Quill's wall time {largest['Quill'][0] * 1000:.0f} ms, "
                        f"Lua's {largest['Lua'][0] * 1000:.0f} ms")
    verdict(failures, f"cold: the {COLD_SIZES[-1]:,}-line program in at most {COLD_PEAK_MB:.0f} MB and "
                      f"within {COLD_LUA_FACTOR:.0f}x of Lua's time")
    return 1 if broken else 0


EXPRESSION_LABELS = ["precedence", "parentheses", "functions", "variables", "radixes", "mixed", "polynomial"]


def instructions_per_evaluation(binary, label, how):
    """Instructions of one evaluation under callgrind: two runs of different
    lengths, so the start-up cost drops out."""
    counts = []
    for n in (2000, 12000):
        run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                              binary, "--count", label, how, str(n)], capture_output=True, text=True)
        found = re.search(r"Collected : (\d+)", run.stderr)
        if run.returncode != 0 or found is None:
            raise SystemExit(f"report.py: callgrind failed on {label} {how}: {run.stderr[-500:]}")
        counts.append(int(found.group(1)))
    return (counts[1] - counts[0]) / 10000


def report_instructions(build, before):
    """Instructions per evaluation of each text seen once and evaluated again,
    optionally beside another build (say main before a change)."""
    builds = [("before", before), ("after", build)] if before else [("", build)]
    binaries = [(name, os.path.join(path, "bench", "compare", "compare_expressions")) for name, path in builds]
    print("Instructions per evaluation (callgrind):")
    print()
    head = [f"{how} {name}".strip() for how in ("once", "again") for name, _ in builds]
    print("| expression | " + " | ".join(head) + " | once/again |")
    print("|---|" + "---:|" * (len(head) + 1))
    for label in EXPRESSION_LABELS:
        cells = {(how, name): instructions_per_evaluation(binary, label, "quill_once" if how == "once" else "quill")
                 for how in ("once", "again") for name, binary in binaries}
        last = builds[-1][0]
        row = [f"{cells[(how, name)]:,.0f}" for how in ("once", "again") for name, _ in builds]
        print(f"| {label} | " + " | ".join(row) + f" | {cells[('once', last)] / cells[('again', last)]:.1f}x |")
    print()
    return 0


def verdict(failures, goal):
    if failures:
        print(f"NOT MET - {goal}:")
        for failure in failures:
            print(f"  - {failure}")
    else:
        print(f"MET - {goal}")
    print()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="what", required=True)
    sub.add_parser("expressions").add_argument("results")
    sub.add_parser("scaling").add_argument("results")
    programs = sub.add_parser("programs")
    programs.add_argument("--build", required=True, help="the bench build directory")
    programs.add_argument("--runs", type=int, default=5)
    programs.add_argument("--only", nargs="*", help="run only these programs")
    programs.add_argument("--before", help="another bench build directory whose qlrun runs beside")
    programs.add_argument("--skip", nargs="*", default=(), help="leave these peers out (bwbasic takes minutes)")
    cold = sub.add_parser("cold")
    cold.add_argument("--build", required=True, help="the bench build directory")
    cold.add_argument("--runs", type=int, default=5)
    counted = sub.add_parser("instructions")
    counted.add_argument("--build", required=True, help="the bench build directory")
    counted.add_argument("--before", help="another bench build directory to show beside it")
    args = parser.parse_args()
    if args.what == "expressions":
        return report_expressions(args.results)
    if args.what == "scaling":
        return report_scaling(args.results)
    if args.what == "cold":
        return report_cold(args.build, args.runs)
    if args.what == "instructions":
        return report_instructions(args.build, args.before)
    return report_programs(args.build, args.runs, args.only, args.before, args.skip)


if __name__ == "__main__":
    sys.exit(main())
