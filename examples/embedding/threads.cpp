// threads.cpp - two threads, each running a BASIC program in a context of
// its own. The first counts the primes below a limit that the host sets; the
// second walks at random until the main thread, once the first is done,
// tells it to stop. Each thread owns its context and program record; the
// only thing they share is the stop flag.
#include <quill.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace {

const char primes_program[] =
    "count = 0\n"
    "for n = 2 to limit - 1\n"
    "  prime = 1\n"
    "  for d = 2 to sqrt(n)\n"
    "    prime = n % d <> 0\n"
    "    break prime = 0\n"
    "  next\n"
    "  count = count + prime\n"
    "next\n";

const char walk_program[] =
    "position = 0: steps = 0\n"
    "$again\n"
    "position = position + sgn(rnd(1) - 16383.5): steps = steps + 1\n"
    "goto again\n";

// What one thread leaves behind for the main thread to read after join().
struct Run {
    const char* source;
    double limit;             // set as the variable limit before the run
    const char* result_name;  // the variable read after the run, or null
    std::atomic<bool>* stop;  // null: the program runs to its end
    intptr_t code = 0;
    double result = 0;
};

// Called before every statement, on the thread that runs the program.
intptr_t QUILL_CALL poll(Quill_context*, void* host_data) {
    auto* stop = static_cast<std::atomic<bool>*>(host_data);
    return stop->load() ? QUILL_INTERRUPTED : QUILL_OK;
}

// The body of each thread: everything it touches is its own, but for the
// stop flag, which the main thread sets.
void run_program(Run& run) {
    Quill_context context{};
    if (Quill_init(&context) != 1) {
        run.code = QUILL_OUT_OF_MEMORY;
        return;
    }
    Quill_varinfo limit{};
    std::snprintf(limit.name, sizeof limit.name, "limit");
    if (Quill_new_param(&context, &limit) == 1) {
        Quill_search_param(&context, "limit", &limit);
        *limit.values = run.limit;
    }

    Quill_program program{};
    program.source = run.source;
    program.source_length = std::char_traits<char>::length(run.source);
    program.if_stack_size = program.for_stack_size = program.gosub_stack_size = 8;
    program.random_seed = 2026;
    program.apply_random_seed = 1;  // rnd's sequence belongs to this thread
    if (run.stop != nullptr) {
        program.on_poll = poll;
        program.host_data = run.stop;
    }
    run.code = Quill_BASIC(&context, &program);

    Quill_varinfo result{};
    if (run.result_name != nullptr && Quill_search_param(&context, run.result_name, &result) == 1)
        run.result = *result.values;
    Quill_term(&context);
}

}  // namespace

int main() {
    std::atomic<bool> stop_walking{false};
    Run primes{primes_program, 20000, "count", nullptr};
    Run walk{walk_program, 0, nullptr, &stop_walking};

    std::thread first(run_program, std::ref(primes));
    std::thread second(run_program, std::ref(walk));
    first.join();
    stop_walking = true;  // the walk's next poll ends it with QUILL_INTERRUPTED
    second.join();

    std::printf("primes below %.0f: %.0f (result %d)\n", primes.limit, primes.result,
                static_cast<int>(primes.code));
    char message[256];
    Quill_get_message(walk.code, message, sizeof message);
    std::printf("walk: result %d, %s\n", static_cast<int>(walk.code), message);
    return primes.code == QUILL_OK && walk.code == QUILL_INTERRUPTED ? 0 : 1;
}
