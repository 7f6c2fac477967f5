// gfx_bench.cpp - what drawing costs a BASIC program in qldesk: a program
// that sets every pixel of the 640 x 480 window with @pset, against the same
// program whose pset only reads its three arguments. The drawing (the image
// lock, the pixel, the note for the repaint timer) should add at most half
// again to the run.

#include <benchmark/benchmark.h>

#include <cstring>

#include "gfxlib.h"
#include "quill.h"

namespace {

const char* every_pixel =
    "for y = 0 to win_height - 1\n"
    "  for x = 0 to win_width - 1\n"
    "    @pset x, y, x + y * 256\n"
    "  next\n"
    "next\n";

// The baseline statement: reads the arguments as usr_pset does, draws nothing.
intptr_t QUILL_CALL read_only_pset(Quill_context* context, char* args, uintptr_t, void*) {
    double values[3];
    return Quill_getargs(context, &args, values, 3);
}

void run_every_pixel(benchmark::State& state, Quill_statement_handler pset) {
    Quill_context context{};
    Quill_init(&context);
    Quill_setconst(&context, "win_width", 640);
    Quill_setconst(&context, "win_height", 480);
    Quill_user_statement statements[] = {{"pset", 4, pset, nullptr}};
    Quill_program program{};
    program.if_stack_size = program.for_stack_size = program.gosub_stack_size = 16;
    program.temporary_variables = 1;
    program.check_statement_names = 1;
    program.statements = statements;
    program.statement_count = 1;
    program.source = every_pixel;
    program.source_length = std::strlen(every_pixel);
    for (auto _ : state) {
        if (Quill_BASIC(&context, &program) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
        Quill_delete_tempparam(&context);
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
    Quill_term(&context);
}

void BM_PsetEveryPixel(benchmark::State& state) { run_every_pixel(state, usr_pset); }
void BM_PsetArgumentsOnly(benchmark::State& state) { run_every_pixel(state, read_only_pset); }

BENCHMARK(BM_PsetArgumentsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PsetEveryPixel)->Unit(benchmark::kMillisecond);

}  // namespace
