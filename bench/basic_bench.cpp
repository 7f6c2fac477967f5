// basic_bench.cpp - speed of the BASIC interpreter on typical programs:
// a counting loop with arithmetic, nested loops over a two-dimensional
// array, a gosub-heavy loop, a data/read loop, the preparation of long
// programs (which must grow linearly with their length), and host statements
// that read their arguments with Quill_getargs, in a BASIC loop and called
// straight from C++.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "quill.h"

namespace {

class Interpreter {
public:
    Interpreter() {
        Quill_init(&context_);
        program_.if_stack_size = 16;
        program_.for_stack_size = 16;
        program_.gosub_stack_size = 16;
    }
    ~Interpreter() { Quill_term(&context_); }

    Quill_program& program() { return program_; }

    // Runs the program and removes what it created, so every run starts alike.
    intptr_t run(const std::string& source) {
        program_.source = source.c_str();
        program_.source_length = source.size();
        intptr_t code = Quill_BASIC(&context_, &program_);
        Quill_delete_param_all(&context_);
        return code;
    }

private:
    Quill_context context_{};
    Quill_program program_{};
};

void run_program(benchmark::State& state, Interpreter& interpreter, const std::string& source, int64_t passes) {
    for (auto _ : state) {
        if (const intptr_t code = interpreter.run(source); code != 0) {
            state.SkipWithError(("the program failed with " + std::to_string(code)).c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * passes);
}

void run_program(benchmark::State& state, const std::string& source, int64_t passes) {
    Interpreter interpreter;
    run_program(state, interpreter, source, passes);
}

void BM_CountingLoop(benchmark::State& state) {
    run_program(state,
                "s = 0\n"
                "for i = 1 to 100000\n"
                "  s = s + i * 2 - 1\n"
                "next",
                100000);
}
BENCHMARK(BM_CountingLoop)->Unit(benchmark::kMillisecond);

void BM_NestedLoopsOverArray(benchmark::State& state) {
    run_program(state,
                "dim m(100, 100)\n"
                "for i = 0 to 99\n"
                "  for j = 0 to 99\n"
                "    m(i, j) = i * j\n"
                "  next\n"
                "next\n"
                "s = 0\n"
                "for i = 0 to 99\n"
                "  for j = 0 to 99\n"
                "    s = s + m(i, j)\n"
                "  next\n"
                "next",
                20000);
}
BENCHMARK(BM_NestedLoopsOverArray)->Unit(benchmark::kMillisecond);

void BM_GosubHeavy(benchmark::State& state) {
    run_program(state,
                "s = 0\n"
                "for i = 1 to 50000\n"
                "  gosub add\n"
                "next\n"
                "end\n"
                "$add\n"
                "s = s + 1\n"
                "return",
                50000);
}
BENCHMARK(BM_GosubHeavy)->Unit(benchmark::kMillisecond);

void BM_DataReadLoop(benchmark::State& state) {
    run_program(state,
                "s = 0\n"
                "for k = 1 to 2000\n"
                "  restore\n"
                "  for i = 1 to 10\n"
                "    read v\n"
                "    s = s + v\n"
                "  next\n"
                "next\n"
                "data 1, 2, 3, 4, 5, 6, 7, 8, 9, 10",
                20000);
}
BENCHMARK(BM_DataReadLoop)->Unit(benchmark::kMillisecond);

// A program of n five-line blocks that ends at once: the time is preparation
// and label resolution. Linear growth shows as a steady items_per_second;
// expect one step down once the prepared array outgrows the caches.
void BM_PrepareLongProgram(benchmark::State& state) {
    std::string source = "end\n";
    for (int64_t i = 0; i < state.range(0); ++i) {
        std::string n = std::to_string(i);
        source += "$l" + n + "\nx = x + 1\nif x > 0 then goto m" + n + "\n$m" + n + "\ndata " + n + ", (" + n +
                  ")\n";
    }
    run_program(state, source, state.range(0) * 5);
}
BENCHMARK(BM_PrepareLongProgram)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond);

// A drawing statement that only reads its three arguments, as a host's
// @pset does before it draws.
intptr_t QUILL_CALL pset_statement(Quill_context* context, char* args, uintptr_t, void*) {
    double values[3];
    return Quill_getargs(context, &args, values, 3);
}

void BM_HostStatementLoop(benchmark::State& state) {
    Interpreter interpreter;
    Quill_user_statement statements[] = {{"pset", 4, pset_statement, nullptr}};
    interpreter.program().statements = statements;
    interpreter.program().statement_count = 1;
    run_program(state, interpreter,
                "for i = 1 to 100000\n"
                "  @pset i % 640, i / 640, i * 3 + 1\n"
                "next",
                100000);
}
BENCHMARK(BM_HostStatementLoop)->Unit(benchmark::kMillisecond);

// The same statement called by a host of its own: a fresh copy of the
// argument text each time, as a handler gets it, read with Quill_getargs.
void BM_GetargsCalls(benchmark::State& state) {
    Quill_context context{};
    Quill_init(&context);
    Quill_substitution(&context, "x = 12", 0, nullptr, nullptr, nullptr);
    Quill_substitution(&context, "y = 34", 0, nullptr, nullptr, nullptr);
    Quill_substitution(&context, "c = 5", 0, nullptr, nullptr, nullptr);
    const char arguments[] = "x, y, c * 256 + 7";
    char copy[sizeof arguments];
    double values[3];
    for (auto _ : state) {
        std::memcpy(copy, arguments, sizeof arguments);
        char* text = copy;
        benchmark::DoNotOptimize(Quill_getargs(&context, &text, values, 3));
        benchmark::DoNotOptimize(values);
    }
    state.SetItemsProcessed(state.iterations());
    Quill_term(&context);
}
BENCHMARK(BM_GetargsCalls);

}  // namespace
