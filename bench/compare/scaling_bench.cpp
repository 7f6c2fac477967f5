// scaling_bench.cpp - how Quill's costs grow with the size of what it holds.
//
// Four series, each over n = 1,000 to 100,000: inserting n variables into one
// bucket (in shuffled and in ascending order), evaluating an expression that
// names eight variables of a bucket holding n, and preparing a program of n
// lines (the run is stopped by the start callback, so only preparation and
// label resolution are timed). Items are names, evaluations or lines, so the
// rate shows the cost per item at each n: a cost per item that grows with n
// like n itself means quadratic growth in total. Times are the thread's CPU
// time, so that other work on a shared machine does not blur the growth.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <time.h>

#include "quill.h"

namespace {

const long sizes[] = {1000, 3000, 10000, 30000, 100000};

double thread_cpu_seconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A size whose predecessor in the same series took longer than this per
// iteration is skipped, so that a quadratic series cannot stall the run.
constexpr double budget_seconds = 30.0;
std::map<std::string, double> slowest_iteration;

bool over_budget(benchmark::State& state, const std::string& series) {
    auto found = slowest_iteration.find(series);
    if (found == slowest_iteration.end() || found->second <= budget_seconds) return false;
    char message[128];
    std::snprintf(message, sizeof message, "skipped: the previous size took %.1f s per iteration", found->second);
    state.SkipWithError(message);
    return true;
}

std::string variable_name(long i) {
    char name[32];
    std::snprintf(name, sizeof name, "v%06ld", i);
    return name;
}

Quill_varinfo scalar_info(const std::string& name) {
    Quill_varinfo info;
    std::memset(&info, 0, sizeof info);
    std::memcpy(info.name, name.c_str(), name.size() + 1);
    info.var_kind = 0;
    return info;
}

// ---- Insertion ------------------------------------------------------------------

void insert_names(benchmark::State& state, bool shuffled) {
    const long n = state.range(0);
    const std::string series = shuffled ? "insert/shuffled" : "insert/ascending";
    if (over_budget(state, series)) return;

    std::vector<Quill_varinfo> infos;
    for (long i = 0; i < n; ++i) infos.push_back(scalar_info(variable_name(i)));
    if (shuffled) std::shuffle(infos.begin(), infos.end(), std::mt19937(12345));

    double slowest = 0.0;
    for (auto _ : state) {
        Quill_context context{};
        if (Quill_init(&context) != 1) {
            state.SkipWithError("Quill_init failed");
            return;
        }
        double start = thread_cpu_seconds();
        for (const Quill_varinfo& info : infos) {
            if (Quill_new_param(&context, &info) != 1) {
                state.SkipWithError("Quill_new_param refused a name");
                break;
            }
        }
        double elapsed = thread_cpu_seconds() - start;
        Quill_term(&context);
        state.SetIterationTime(elapsed);
        slowest = std::max(slowest, elapsed);
    }
    slowest_iteration[series] = slowest;
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}

// ---- Lookup in a full bucket ----------------------------------------------------------

void evaluate_in_full_table(benchmark::State& state) {
    const long n = state.range(0);
    Quill_context context{};
    if (Quill_init(&context) != 1) {
        state.SkipWithError("Quill_init failed");
        return;
    }
    for (long i = 0; i < n; ++i) {
        Quill_varinfo info = scalar_info(variable_name(i));
        if (Quill_new_param(&context, &info) != 1) {
            state.SkipWithError("Quill_new_param refused a name");
            Quill_term(&context);
            return;
        }
    }
    // Eight names spread from the first entry of the bucket to the last.
    std::string text;
    for (long k = 0; k < 8; ++k) {
        if (k != 0) text += "+";
        text += variable_name((n - 1) * k / 7);
    }
    context.expr_text = text.c_str();
    if (Quill(&context) != 0) {
        state.SkipWithError("the expression does not evaluate");
        Quill_term(&context);
        return;
    }
    for (auto _ : state) {
        context.expr_text = text.c_str();
        benchmark::DoNotOptimize(Quill(&context));
        benchmark::DoNotOptimize(context.result);
    }
    Quill_term(&context);
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(n);
}

// ---- Preparation of long programs --------------------------------------------------

constexpr intptr_t stop_after_preparation = 7;

intptr_t QUILL_CALL stop_at_start(Quill_context*, void*) { return stop_after_preparation; }

// Blocks of twelve lines with a label, references to it, a block if with an
// else, a loop and data, so that every part of preparation and resolution
// grows with the program.
std::string generated_program(long lines, long& written) {
    std::string text;
    written = 0;
    char block[512];
    for (long k = 0; written + 12 <= lines || written == 0; ++k) {
        std::snprintf(block, sizeof block,
                      "$l%ld\n"
                      "x = %ld * 2 + 1\n"
                      "if x > 5 then y = x - 1\n"
                      "if x < 0 then $l%ld\n"
                      "for i = 1 to 3\n"
                      "  y = y + i\n"
                      "next\n"
                      "if y = 0 then\n"
                      "  gosub l%ld\n"
                      "else\n"
                      "  # nothing to do\n"
                      "endif : data %ld, %ld\n",
                      k, k, k, k, k, k + 1);
        text += block;
        written += 12;
    }
    return text;
}

void prepare_program(benchmark::State& state) {
    const long n = state.range(0);
    const std::string series = "prepare";
    if (over_budget(state, series)) return;

    long lines = 0;
    std::string text = generated_program(n, lines);
    Quill_context context{};
    if (Quill_init(&context) != 1) {
        state.SkipWithError("Quill_init failed");
        return;
    }
    Quill_program program;
    std::memset(&program, 0, sizeof program);
    program.source = text.c_str();
    program.source_length = text.size();
    program.if_stack_size = 16;
    program.for_stack_size = 16;
    program.gosub_stack_size = 16;
    program.temporary_variables = 1;
    program.check_duplicate_labels = 1;
    program.on_start = stop_at_start;

    double slowest = 0.0;
    for (auto _ : state) {
        double start = thread_cpu_seconds();
        intptr_t code = Quill_BASIC(&context, &program);
        double elapsed = thread_cpu_seconds() - start;
        if (code != stop_after_preparation) {
            char message[128];
            std::snprintf(message, sizeof message, "preparation failed: code %ld at line %ld",
                          static_cast<long>(code), static_cast<long>(program.error_line));
            state.SkipWithError(message);
            break;
        }
        state.SetIterationTime(elapsed);
        slowest = std::max(slowest, elapsed);
    }
    Quill_term(&context);
    slowest_iteration[series] = slowest;
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetComplexityN(lines);
}

void register_benchmarks() {
    auto with_sizes = [](benchmark::internal::Benchmark* benchmark) {
        for (long n : sizes) benchmark->Arg(n);
        benchmark->Complexity(benchmark::oAuto);
        return benchmark;
    };
    with_sizes(benchmark::RegisterBenchmark("insert/shuffled", insert_names, true))->UseManualTime();
    with_sizes(benchmark::RegisterBenchmark("insert/ascending", insert_names, false))->UseManualTime();
    with_sizes(benchmark::RegisterBenchmark("lookup", evaluate_in_full_table));
    with_sizes(benchmark::RegisterBenchmark("prepare", prepare_program))->UseManualTime();
}

}  // namespace

int main(int argc, char** argv) {
    register_benchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
