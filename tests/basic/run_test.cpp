// The run entry: checks of the program record and statement table, the
// callbacks and their order, host statements, the assignment hook, nested
// runs, and allocation failures at every point of a run.

#include <string>
#include <thread>
#include <vector>

#include "basic_host.h"
#include "memory.h"
#include "name_table.h"
#include "random.h"

using basic_test::BasicHost;
using basic_test::Case;
using basic_test::Outcome;
using basic_test::run_cases;

namespace {

// Records the order of callbacks; on_poll and on_end answer what the test sets.
struct Trace {
    BasicHost* host;
    intptr_t start_result = 0;
    intptr_t poll_result = 0;
    intptr_t end_result = 0;
};

intptr_t QUILL_CALL trace_start(Quill_context*, void* data) {
    auto* trace = static_cast<Trace*>(data);
    trace->host->print("start");
    return trace->start_result;
}

intptr_t QUILL_CALL trace_poll(Quill_context*, void* data) {
    auto* trace = static_cast<Trace*>(data);
    trace->host->print("poll");
    return trace->poll_result;
}

intptr_t QUILL_CALL trace_end(Quill_context*, void* data) {
    auto* trace = static_cast<Trace*>(data);
    trace->host->print("end");
    return trace->end_result;
}

void install_trace(BasicHost& host, Trace& trace) {
    trace.host = &host;
    host.program().on_start = trace_start;
    host.program().on_poll = trace_poll;
    host.program().on_end = trace_end;
    host.program().host_data = &trace;
}

intptr_t QUILL_CALL return_five(Quill_context*, char*, uintptr_t, void*) { return 5; }
intptr_t QUILL_CALL return_six(Quill_context*, char*, uintptr_t, void*) { return 6; }

}  // namespace

TEST(Run, RecordChecksComeFirstInTheirOrder) {
    BasicHost host;
    Quill_program& program = host.program();
    program.error_inner = 77;
    std::string text = "x = 1";
    program.source = text.c_str();
    program.source_length = text.size() - 1;
    program.if_stack_size = 0;
    EXPECT_EQ(Quill_BASIC(host.context(), &program), -129);
    EXPECT_EQ(program.error_line, -1);
    EXPECT_EQ(program.error_inner, 77);

    BasicHost sizes;
    sizes.program().if_stack_size = sizes.program().for_stack_size = sizes.program().gosub_stack_size = 0;
    EXPECT_EQ(sizes.run("x = 1").code, -124);
    sizes.program().if_stack_size = 1;
    EXPECT_EQ(sizes.run("x = 1").code, -125);
    sizes.program().for_stack_size = 1;
    EXPECT_EQ(sizes.run("x = 1").code, -126);
    sizes.program().gosub_stack_size = -5;
    EXPECT_EQ(sizes.run("x = 1").code, -126);
    EXPECT_EQ(sizes.program().error_line, -1);
}

TEST(Run, StatementTableChecks) {
    struct TableCase {
        const char* second_name;
        bool bare;
        bool check;
        intptr_t code;
    };
    const TableCase cases[] = {
        {"PRINT", false, true, -127},    // equal names without regard to case
        {"PRINT", false, false, 0},      // accepted unchecked; the first entry wins
        {"next", true, true, -127},      // a keyword cannot be a bare statement
        {"next", false, true, 0},        // but may be called with "@"
        {"pay$", false, true, -127},     // not a name character
        {"pay_2", false, true, 0},
        {"\x88\xa4", false, true, 0},    // a double-byte name
        {"\x88", false, true, -127},     // half a double-byte character
    };
    for (const TableCase& c : cases) {
        BasicHost host;
        host.add_statement(c.second_name, return_five, nullptr);
        host.program().bare_user_statements = c.bare;
        host.program().check_statement_names = c.check;
        Outcome outcome = host.run(c.bare ? "print 1" : "@print 1");
        EXPECT_EQ(outcome.code, c.code) << c.second_name;
        EXPECT_EQ(outcome.line, -1) << c.second_name;
        if (c.code == 0) {
            EXPECT_EQ(outcome.output, "1") << c.second_name;
        }
    }
    BasicHost keyword_entry;
    keyword_entry.add_statement("next", return_five, nullptr);
    keyword_entry.program().check_statement_names = 1;
    EXPECT_EQ(keyword_entry.run("@next"), (Outcome{5, 1, 0, ""}));
}

// Statement names compare as labels do: ASCII letters without case, double-
// byte characters exactly. A NUL before name_length ends a name for the
// table's duplicate check, but such a name never matches a program's text.
TEST(Run, StatementNamesCompareDoubleByteCharactersExactly) {
    struct Entry {
        const char* name;
        intptr_t length;
        Quill_statement_handler handler;
    };
    struct NameCase {
        std::vector<Entry> entries;
        const char* source;
        Outcome outcome;
    };
    const NameCase cases[] = {
        {{{KANA_A, 2, return_five}}, "@" KANA_DI, {-117, 1, 0, ""}},
        {{{KANA_A, 2, return_five}, {KANA_DI, 2, return_six}}, "@" KANA_DI, {6, 1, 0, ""}},
        {{{"k" KANA_A "b", 4, return_five}}, "@K" KANA_A "B", {5, 1, 0, ""}},
        {{{"ab\0x", 4, return_five}, {"AB\0y", 4, return_six}}, "@print 1", {-127, -1, 0, ""}},
        {{{"ab\0x", 4, return_five}}, "@ab", {-117, 1, 0, ""}},
    };
    for (const NameCase& c : cases) {
        BasicHost host;
        for (const Entry& entry : c.entries) host.add_statement(entry.name, entry.length, entry.handler, nullptr);
        host.program().check_statement_names = 1;
        EXPECT_EQ(host.run(c.source), c.outcome) << c.source;
    }
}

TEST(Run, CallbackOrder) {
    BasicHost host;
    Trace trace;
    install_trace(host, trace);
    EXPECT_EQ(host.run(""), (Outcome{0, -1, 0, "start end"}));
    EXPECT_EQ(host.run("$a\n# c\ndata 1\nx = 1\n@print x"), (Outcome{0, -1, 0, "start poll poll 1 end"}));

    // A failed run does not reach on_end.
    EXPECT_EQ(host.run("x = 1\ny = missing"), (Outcome{-207, 2, -21, "start poll poll"}));

    trace.end_result = -3;
    EXPECT_EQ(host.run("x = 1"), (Outcome{-3, -1, 0, "start poll end"}));
    trace.end_result = 0;

    // A failing on_start runs nothing and reports no line.
    trace.start_result = -900;
    EXPECT_EQ(host.run("@print 1"), (Outcome{-900, -1, 0, "start"}));
    trace.start_result = 0;

    // Preparation failures come before on_start.
    EXPECT_EQ(host.run("@print 1\nnext"), (Outcome{-112, 2, 0, ""}));
}

TEST(Run, PollStopsBeforeTheStatementItReports) {
    BasicHost host;
    Trace trace;
    install_trace(host, trace);
    trace.poll_result = -900;
    EXPECT_EQ(host.run("$a\n# c\ndata 1\n\n@print 1"), (Outcome{-900, 5, 0, "start poll"}));
}

TEST(Run, HostStatements) {
    BasicHost host;
    host.add_statement("five", return_five, nullptr);
    host.add_statement("missing", nullptr, nullptr);
    EXPECT_EQ(host.run("@print 1\n@five\n@print 2"), (Outcome{5, 2, 0, "1"}));
    // A statement without a handler is found out when it runs.
    EXPECT_EQ(host.run("@print 1\n@missing"), (Outcome{-117, 2, 0, "1"}));
}

namespace {

// Prints its arguments and then overwrites them, which must not show next time.
intptr_t QUILL_CALL scribble_statement(Quill_context*, char* args, uintptr_t length, void* data) {
    static_cast<BasicHost*>(data)->print("<" + std::string(args) + ">" + std::to_string(length));
    for (uintptr_t i = 0; i < length; ++i) args[i] = '#';
    return 0;
}

}  // namespace

TEST(Run, HandlersGetAFreshCopyOfTheirArgumentsEveryTime) {
    BasicHost host;
    host.add_statement("scribble", scribble_statement, &host);
    EXPECT_EQ(host.run("for i = 1 to 2\n@scribble   a, \"b:c\" \nnext\n@scribble"),
              (Outcome{0, -1, 0, "<a, \"b:c\" >9 <a, \"b:c\" >9 <>0"}));
}

namespace {

intptr_t QUILL_CALL hook_doubles(Quill_context* context, char* text, uintptr_t, intptr_t, intptr_t* code,
                                 void*) {
    // "name = value" becomes name = 2 * value; the rest goes to the library.
    if (text[0] != 'h') return 0;
    std::string assignment = std::string(text) + " * 2";
    *code = Quill_substitution(context, assignment.c_str(), 0, nullptr, nullptr, nullptr);
    return *code == 0 ? 1 : 0;
}

intptr_t QUILL_CALL hook_refuses(Quill_context*, char*, uintptr_t, intptr_t, intptr_t* code, void*) {
    *code = -42;
    return 0;
}

}  // namespace

TEST(Run, AssignmentHook) {
    run_cases(
        {
            {"h = 3\nx = 4\n@print h, x", "6,4", 0, -1, 0},
            {"h = missing", "", -207, 1, -21},
        },
        [](BasicHost& host) { host.program().on_assign = hook_doubles; });
    run_cases({{"x = 1", "", -207, 1, -42}}, [](BasicHost& host) { host.program().on_assign = hook_refuses; });
}

namespace {

// Runs the text held in handler_data as a nested program on the same context.
intptr_t QUILL_CALL nested_statement(Quill_context* context, char*, uintptr_t, void* data) {
    auto* host = static_cast<BasicHost*>(data);
    static const char inner[] = "for k = 1 to 2\ngosub s\nnext\nend\n$s\n@print k * 100\nreturn";
    Quill_program program = host->program();
    program.source = inner;
    program.source_length = sizeof inner - 1;
    intptr_t result = Quill_BASIC(context, &program);
    host->print("inner " + std::to_string(result));
    return result;
}

}  // namespace

TEST(Run, NestedRunOnTheSameContext) {
    BasicHost host;
    host.add_statement("nested", nested_statement, &host);
    EXPECT_EQ(host.run("gosub s\nend\n$s\nfor i = 1 to 2\n@nested\n@print i\nnext\nreturn"),
              (Outcome{0, -1, 0, "100 200 inner 0 1 100 200 inner 0 2"}));
    EXPECT_EQ(host.value("k"), 3.0);
}

TEST(Run, RandomSeedIsAppliedWhenAsked) {
    BasicHost host;
    host.program().apply_random_seed = 1;
    host.program().random_seed = 1234;
    ASSERT_EQ(host.run("").code, 0);
    int first = quill::next_random();
    quill::seed_random(1234);
    EXPECT_EQ(quill::next_random(), first);

    quill::seed_random(99);
    int expected = quill::next_random();
    quill::seed_random(99);
    host.program().apply_random_seed = 0;
    ASSERT_EQ(host.run("").code, 0);
    EXPECT_EQ(quill::next_random(), expected);
}

TEST(Run, EveryAllocationFailureIsReportedAndLeaksNothing) {
    // Uses every statement, so each kind of record, text, list and stack is
    // allocated at least once.
    const char* program =
        "# comment\n"
        "rem another\n"
        "dim a(3)\n"
        "x = 1\n"
        "@print x\n"
        "if x then\n"
        "  y = 2\n"
        "else\n"
        "  y = 3\n"
        "endif\n"
        "for i = 1 to 3 step 1\n"
        "  if i = 2 then continue\n"
        "  break i = 3\n"
        "next\n"
        "gosub sub\n"
        "on 1 goto first, second\n"
        "$first\n"
        "$second\n"
        "on 0 gosub sub\n"
        "read a(1), r\n"
        "restore values\n"
        "skip 1\n"
        "read s\n"
        "if 0 then $first\n"
        "goto done\n"
        "$sub\n"
        "return\n"
        "$values\n"
        "data 1, 2, 3\n"
        "$done\n"
        "end 1";
    bool completed = false;
    long k = 1;
    for (; !completed && k < 2000; ++k) {
        // Each pass starts without the compiled texts of the one before.
        quill::testing::release_thread_cache();
        long start = quill::testing::live_allocations();
        Outcome outcome;
        {
            BasicHost host;
            ASSERT_TRUE(host.value("1") == 1.0);
            long before = quill::testing::allocation_count();
            quill::testing::fail_allocation_at(k);
            outcome = host.run(program);
            quill::testing::fail_allocation_at(0);
            completed = quill::testing::allocation_count() - before < k;
        }
        quill::testing::release_thread_cache();
        EXPECT_EQ(quill::testing::live_allocations(), start) << "k = " << k;
        bool expected = outcome.code == -100 || outcome.code == 0 ||
                        (outcome.code == -207 && outcome.inner == -6) ||
                        (outcome.code == -208 && outcome.inner == -6) ||
                        (outcome.code == -202 && outcome.inner == -6) || outcome.code == -6;
        EXPECT_TRUE(expected) << "k = " << k << ": " << outcome;
        if (completed) {
            EXPECT_EQ(outcome, (Outcome{0, -1, 0, "1"}));
        }
    }
    EXPECT_TRUE(completed);
    // The program really allocates at several points: the context's names,
    // the stacks, the prepared array, the data list, the label table and the
    // blocks of the run's memory, which hold every text, list and compiled form.
    EXPECT_GT(k, 10);
}

TEST(Run, ExecutionAllocatesNothingPerStatement) {
    // The same program run for 10 and for 1000 passes allocates the same.
    auto allocations_for = [](int passes) {
        BasicHost host;
        host.add_statement("scribble", scribble_statement, &host);
        std::string program = "dim a(2)\nfor i = 1 to " + std::to_string(passes) +
                              "\nx = i * 2\nif x > 0 then\ngosub s\nelse\nx = 0\nendif\n"
                              "restore\nread a(1), b\nskip -1\non 0 goto l\n$l\nnext\nend\n"
                              "$s\n@scribble x\nreturn\ndata 1, 2";
        long before = quill::testing::allocation_count();
        EXPECT_EQ(host.run(program).code, 0);
        return quill::testing::allocation_count() - before;
    };
    EXPECT_EQ(allocations_for(10), allocations_for(1000));
}

TEST(Run, PreparationAllocatesByBlocksNotByStatement) {
    // Texts, lists and compiled forms come from the run's few large blocks,
    // and the arrays grow geometrically: a program a hundred times longer
    // costs a few more allocations, not one or more per statement.
    auto allocations_for = [](int blocks) {
        BasicHost host;
        host.add_statement("scribble", scribble_statement, &host);
        std::string program = "x = 0\n";
        for (int k = 0; k < blocks; ++k) {
            const std::string n = std::to_string(k);
            program += "$l" + n + "\nx = x + 1\nif x < 0 then goto l" + n + "\nfor i = 1 to 1\nnext\n"
                       "read v : data " + n + "\non 0 goto m" + n + "\n$m" + n + "\nif 0 then @scribble " + n + "\n";
        }
        long before = quill::testing::allocation_count();
        EXPECT_EQ(host.run(program).code, 0);
        return quill::testing::allocation_count() - before;
    };
    const long small = allocations_for(20);
    const long large = allocations_for(2000);
    EXPECT_LT(large - small, 60) << small << " allocations for 20 blocks, " << large << " for 2000";
}

TEST(Run, SeparateContextsRunOnSeparateThreads) {
    auto worker = [](std::string* output) {
        BasicHost host;
        basic_test::Outcome outcome =
            host.run("s = 0\nfor i = 1 to 20000\ngosub add\nnext\n@print s\nend\n$add\ns = s + i\nreturn");
        *output = outcome.code == 0 ? outcome.output : "failed";
    };
    std::string first, second;
    std::thread a(worker, &first), b(worker, &second);
    a.join();
    b.join();
    EXPECT_EQ(first, "200010000");
    EXPECT_EQ(second, "200010000");
}
