// parapix_bench.cpp - what Parapix's three threads buy: the example picture
// (examples/basic_mt.bas, the Mandelbrot set) drawn by three threads, each
// taking every third row, against one thread that draws every row of the
// same program. Wall time, since the point is how soon the picture is done;
// the CPU column is the whole process's, so it shows the work done in all.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "canvas.h"
#include "load_source.h"
#include "end_messages.h"
#include "program_threads.h"

namespace {

using namespace parapix;

const quill::host::SourceText& example() {
    static auto source = quill::host::load_source(PARAPIX_EXAMPLE);
    if (!source) std::abort();
    return *source;
}

void BM_ThreeThreads(benchmark::State& state) {
    const auto& source = example();
    for (auto _ : state) {
        Canvas canvas;
        EndMessages messages;
        ProgramThreads programs(source.text.get(), source.length, canvas, messages);
        if (!programs.start()) {
            state.SkipWithError("the threads could not start");
            break;
        }
        messages.wait_for(thread_count);
        programs.close(quill::platform::wait_forever);
        for (int index = 0; index < thread_count; ++index)
            if (programs.result(index) != 0) state.SkipWithError("the program failed");
        if (canvas.write_count() != uint64_t{canvas_width} * canvas_height)
            state.SkipWithError("not every pixel was drawn");
    }
    state.SetItemsProcessed(state.iterations() * canvas_width * canvas_height);
}
BENCHMARK(BM_ThreeThreads)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);

// The same program in one session of one run, which draws every row.
void BM_OneThread(benchmark::State& state) {
    const auto& source = example();
    for (auto _ : state) {
        Canvas canvas;
        EndMessages messages;
        Quill_user_statement pset = pset_entry(canvas);
        Quill_context context{};
        Quill_program program{};
        quill::host::RunSession session(messages, {{&context, &program}});
        auto text = quill::host::copy_source(std::string_view(source.text.get(), source.length));
        if (!session.open() || !set_up_names(context, 0, 1) || !text) {
            state.SkipWithError("no context");
            break;
        }
        set_up_program(program, pset);
        if (!session.start(std::move(*text))) {
            state.SkipWithError("the thread could not start");
            break;
        }
        session.join_runs();
        if (session.result() != 0) state.SkipWithError("the program failed");
        if (canvas.write_count() != uint64_t{canvas_width} * canvas_height)
            state.SkipWithError("not every pixel was drawn");
    }
    state.SetItemsProcessed(state.iterations() * canvas_width * canvas_height);
}
BENCHMARK(BM_OneThread)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);

}  // namespace
