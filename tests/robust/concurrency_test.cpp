// Several threads at once, each with its own context and program record over
// one shared, read-only program text, as a multi-threaded host runs them. The
// programs use variables and arrays, host functions, random numbers, host
// statements and nested runs (a handler calling Quill_BASIC on its own
// context). Under ThreadSanitizer (preset tsan) any data race fails the run;
// in every build each thread must produce exactly what it produces alone.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "memory.h"
#include "name_table.h"
#include "random.h"

namespace {

constexpr int thread_count = 4;

// What one thread's run leaves behind.
struct Report {
    intptr_t init = 0;
    intptr_t code = 1;
    intptr_t line = 0;
    std::vector<double> values;  // every value the program recorded, in order
    long leaked = -1;             // this thread's blocks still alive after Quill_term
};

bool operator==(const Report& a, const Report& b) {
    return a.init == b.init && a.code == b.code && a.line == b.line && a.values == b.values && a.leaked == b.leaked;
}

// The host of one thread: everything it touches is its own.
struct Host {
    Quill_context context{};
    Quill_program program{};
    Quill_user_statement statements[2]{};
    Report report;
    double scale;              // user data of the host function: differs per thread
    const std::atomic<bool>* stop;
};

intptr_t QUILL_CALL record_statement(Quill_context* context, char* args, uintptr_t, void* data) {
    auto* host = static_cast<Host*>(data);
    double value = 0;
    char* p = args;
    intptr_t code = Quill_getargs(context, &p, &value, 1);
    if (code == 0) host->report.values.push_back(value);
    return code;
}

// Runs its quoted argument as a nested program on the same context.
intptr_t QUILL_CALL nested_statement(Quill_context* context, char* args, uintptr_t, void* data) {
    auto* host = static_cast<Host*>(data);
    char source[256];
    Quill_stringcopy(source, args, sizeof source);
    Quill_program nested = host->program;
    nested.source = source;
    nested.source_length = std::strlen(source);
    nested.apply_random_seed = 0;  // the nested run draws on from where the outer one is
    return Quill_BASIC(context, &nested);
}

double QUILL_CALL scaled(double* args, intptr_t, intptr_t*, intptr_t user_data) {
    return args[0] * *reinterpret_cast<const double*>(user_data);
}

// A stand-in for rnd where the built-in table has none: the same generator.
double QUILL_CALL draw(double* args, intptr_t, intptr_t*, intptr_t) {
    return static_cast<double>(quill::next_random() % static_cast<int>(args[0] < 1 ? 1 : args[0]));
}

intptr_t QUILL_CALL poll(Quill_context*, void* data) {
    return static_cast<Host*>(data)->stop->load(std::memory_order_relaxed) ? -900 : 0;
}

// The program every thread runs. It names its random function rnd when the
// library provides one and draw otherwise.
std::string shared_program(bool builtin_rnd) {
    std::string text = R"(dim cells(16), grid(4, 4)
total = 0
for round = 1 to 300
  r = RND(100)
  cells(round % 16) = cells(round % 16) + r
  grid(round % 4, (round / 4) % 4) = scaled(r)
  total = total + scaled(1) + r
  if round % 50 = 0 then
    @record total
    @record RND(1000)
  endif
next
for k = 0 to 15
  @record cells(k)
next
@nested "inner = RND(7) : for j = 1 to 3 : inner = inner + scaled(j) : next : @record inner"
@record grid(3, 3) + inner
)";
    const std::string name = builtin_rnd ? "rnd" : "draw";
    for (size_t at = text.find("RND"); at != std::string::npos; at = text.find("RND", at)) text.replace(at, 3, name);
    return text;
}

void run_thread(Host* host, const std::string* source, int index, std::atomic<int>* ready) {
    quill::testing::reset_allocation_counters();
    // Wait until every thread is there, so they really run at once.
    ready->fetch_add(1);
    while (ready->load() < thread_count) std::this_thread::yield();

    host->report.init = Quill_init(&host->context);
    if (host->report.init != 1) return;
    Quill_setfunc(&host->context, "scaled", 1, scaled, reinterpret_cast<intptr_t>(&host->scale));
    if (quill::find_name(&host->context, "rnd") == nullptr) Quill_setfunc(&host->context, "draw", 1, draw, 0);

    host->statements[0] = {"record", 6, record_statement, host};
    host->statements[1] = {"nested", 6, nested_statement, host};
    Quill_program& program = host->program;
    program.source = source->c_str();
    program.source_length = source->size();
    program.random_seed = static_cast<uint32_t>(1000 + index);
    program.apply_random_seed = 1;
    program.if_stack_size = 4;
    program.for_stack_size = 4;
    program.gosub_stack_size = 4;
    program.temporary_variables = index % 2;
    program.on_poll = poll;
    program.host_data = host;
    program.statements = host->statements;
    program.statement_count = 2;
    host->report.code = Quill_BASIC(&host->context, &program);
    host->report.line = program.error_line;

    // Expressions on the same context afterwards, with the seed set again.
    Quill_srand(static_cast<uint32_t>(index));
    host->context.expr_text = quill::find_name(&host->context, "rnd") ? "rnd(1000) + total" : "draw(1000) + total";
    if (Quill(&host->context) == 0) host->report.values.push_back(host->context.result);

    Quill_term(&host->context);
    quill::testing::release_thread_cache();  // the thread's compiled texts are no leak
    host->report.leaked = quill::testing::live_allocations();
}

// Runs the threads, all at once when together is true, else one after another.
std::vector<Report> run_threads(const std::string& source, bool together, const std::atomic<bool>& stop) {
    std::vector<Host> hosts(thread_count);
    std::vector<Report> reports;
    for (int i = 0; i < thread_count; ++i) {
        hosts[i].scale = 1.0 + i;
        hosts[i].stop = &stop;
    }
    if (together) {
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < thread_count; ++i) threads.emplace_back(run_thread, &hosts[i], &source, i, &ready);
        for (std::thread& thread : threads) thread.join();
    } else {
        for (int i = 0; i < thread_count; ++i) {
            std::atomic<int> ready{thread_count - 1};  // no one to wait for
            std::thread(run_thread, &hosts[i], &source, i, &ready).join();
        }
    }
    for (const Host& host : hosts) reports.push_back(host.report);
    return reports;
}

bool context_has_rnd() {
    Quill_context context{};
    Quill_init(&context);
    const bool has = quill::find_name(&context, "rnd") != nullptr;
    Quill_term(&context);
    return has;
}

TEST(Concurrency, ThreadsWithTheirOwnContextsGiveWhatEachGivesAlone) {
    const std::string source = shared_program(context_has_rnd());
    const std::atomic<bool> running{false};
    const std::vector<Report> alone = run_threads(source, false, running);
    for (int i = 0; i < thread_count; ++i) {
        SCOPED_TRACE("thread " + std::to_string(i));
        EXPECT_EQ(alone[i].init, 1);
        EXPECT_EQ(alone[i].code, 0) << "line " << alone[i].line;
        EXPECT_EQ(alone[i].values.size(), 6u * 2 + 16 + 2 + 1);
        EXPECT_EQ(alone[i].leaked, 0);
    }
    // Different seeds and scales: the threads must not all compute the same.
    EXPECT_NE(alone[0].values, alone[1].values);

    for (int repeat = 0; repeat < 3; ++repeat) {
        const std::vector<Report> together = run_threads(source, true, running);
        for (int i = 0; i < thread_count; ++i)
            EXPECT_TRUE(together[i] == alone[i]) << "thread " << i << ", repeat " << repeat;
    }
}

TEST(Concurrency, AStopFlagEndsEveryThreadCleanly) {
    // Long programs that only a stop ends; the flag is set while they run.
    const std::string source = "for i = 1 to 2\n  i = 1\n  x = x + 1\nnext\n";
    std::atomic<bool> stop{false};
    std::vector<Host> hosts(thread_count);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < thread_count; ++i) {
        hosts[i].scale = 1.0;
        hosts[i].stop = &stop;
        threads.emplace_back(run_thread, &hosts[i], &source, i, &ready);
    }
    while (ready.load() < thread_count) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.store(true);
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < thread_count; ++i) {
        EXPECT_EQ(hosts[i].report.code, -900) << "thread " << i;
        EXPECT_EQ(hosts[i].report.leaked, 0) << "thread " << i;
    }
}

}  // namespace
