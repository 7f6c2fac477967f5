// Loops: for/to/step/next, break and continue, the loop variable looked up
// by name on every pass, and the errors of preparation and execution.

#include <string>

#include "basic_host.h"
#include "name_table.h"

using basic_test::BasicHost;
using basic_test::Case;
using basic_test::Outcome;
using basic_test::run_cases;

TEST(Loops, CountingAndStepping) {
    run_cases({
        {"for i = 1 to 3\n@print i\nnext\n@print i", "1 2 3 4", 0, -1, 0},
        {"for i = 3 to 1\n@print i\nnext\n@print i", "3", 0, -1, 0},
        {"for i = 3 to 1 step -1\n@print i\nnext\n@print i", "3 2 1 0", 0, -1, 0},
        {"FOR i = 0 TO 1 STEP 0.5\n@print i\nNEXT", "0 0.5 1", 0, -1, 0},
        {"for i = 1 to 2.5\n@print i\nnext", "1 2", 0, -1, 0},
        // The body may move the variable past the limit.
        {"for i = 1 to 10\n@print i\ni = 20\nnext\n@print i", "1 21", 0, -1, 0},
        // Limit and step are evaluated once, when the for runs.
        {"n = 2\nfor i = 1 to n\nn = 10\n@print i\nnext", "1 2", 0, -1, 0},
        {"for i = 1 to 2 step 0\nn = n + 1\nif n = 5 then break\nnext\n@print n", "5", 0, -1, 0},
        {"for i = 1 to 2\nfor j = 1 to 2\n@print i * 10 + j\nnext\nnext", "11 12 21 22", 0, -1, 0},
    });
}

TEST(Loops, LongestVariableNameIsFoundOnEveryPass) {
    std::string name(33, 'w');
    BasicHost host;
    EXPECT_EQ(host.run("for " + name + " = 1 to 3\n@print " + name + "\nnext"), (Outcome{0, -1, 0, "1 2 3"}));
}

TEST(Loops, BreakAndContinue) {
    run_cases({
        {"for i = 1 to 5\nif i = 3 then\nbreak\nendif\n@print i\nnext", "1 2", 0, -1, 0},
        {"for i = 1 to 3\nbreak 0\n@print i\nnext", "1 2 3", 0, -1, 0},
        {"for i = 1 to 3\nbreak i = 2\n@print i\nnext\n@print i", "1 2", 0, -1, 0},
        // Every break of a loop leaves it, the first of them and the last.
        {"for i = 1 to 5\nbreak i = 2\nbreak i = 4\n@print i\nnext\n@print i", "1 2", 0, -1, 0},
        {"for i = 1 to 5\nbreak i = 4\nif i = 2 then break\n@print i\nnext\n@print i", "1 2", 0, -1, 0},
        // A break leaves only the loop it stands in.
        {"for i = 1 to 2\nfor j = 1 to 3\nif j = 2 then break\n@print i * 10 + j\nnext\nnext", "11 21", 0, -1, 0},
        {"j = 7\nfor i = 1 to 2\nbreak\nfor j = 1 to 2\nbreak\nnext\nnext\n@print i, j", "1,7", 0, -1, 0},
        {"for i = 1 to 4\ncontinue i = 2\n@print i\nnext", "1 3 4", 0, -1, 0},
        {"for i = 1 to 2\ncontinue\n@print i\nnext\n@print i", "3", 0, -1, 0},
    });
}

TEST(Loops, JumpsOutOfAndIntoLoops) {
    const char* leave_and_reenter =
        "$again\n"
        "for i = 1 to 9\n"
        "if i = 2 then $out\n"
        "next\n"
        "$out\n"
        "@print i\n"
        "n = n + 1\n"
        "if n < 2 then $again";
    const char* reenter_after_run =
        "for i = 1 to 2\n"
        "$body\n"
        "@print i\n"
        "next\n"
        "c = c + 1\n"
        "i = 0\n"
        "if c = 1 then $body";
    run_cases({
        {leave_and_reenter, "2 2", 0, -1, 0},
        // A next whose for never ran has no variable.
        {"goto body\nfor i = 1 to 2\n$body\n@print 1\nnext", "1", -123, 5, 0},
        // A for that ran before left its variable in the loop head.
        {reenter_after_run, "1 2 0 1 2", 0, -1, 0},
    });
}

TEST(Loops, ArrayElementAsLoopVariable) {
    run_cases({
        {"dim a(3)\nfor a(2) = 1 to 3\n@print a(2)\nnext\n@print a(2), a(1)", "1 2 3 4,0", 0, -1, 0},
        {"dim m(2, 2)\nfor m(1, 1) = 5 to 6\n@print m(1, 1)\nnext", "5 6", 0, -1, 0},
    });
}

// Deletes the array "a" and creates it again with one element.
static intptr_t QUILL_CALL shrink_statement(Quill_context* context, char*, uintptr_t, void*) {
    Quill_entry* entry = quill::find_name(context, "a");
    if (entry == nullptr) return -1;
    int bucket = quill::bucket_index('a');
    if (!quill::remove_entry(context->buckets[bucket], entry)) return -100;
    Quill_entry array{};
    std::snprintf(array.name, sizeof array.name, "a");
    array.attr = ATTR_ARRAY1;
    array.payload.array.dim1 = 1;
    array.payload.array.dim2 = 1;
    return quill::insert_entry(context, array) == quill::INSERT_DONE ? 0 : -100;
}

// Deletes the scalar "i".
static intptr_t QUILL_CALL delete_i_statement(Quill_context* context, char*, uintptr_t, void*) {
    Quill_entry* entry = quill::find_name(context, "i");
    if (entry == nullptr) return -1;
    return quill::remove_entry(context->buckets[quill::bucket_index('i')], entry) ? 0 : -100;
}

TEST(Loops, VariableThatIsGoneOrRedefinedFails) {
    auto with_statements = [](BasicHost& host) {
        host.add_statement("shrink", shrink_statement, nullptr);
        host.add_statement("deletei", delete_i_statement, nullptr);
    };
    run_cases({
                  {"dim a(3)\nfor a(2) = 1 to 3\n@shrink\nnext", "", -123, 4, 0},
                  {"for i = 1 to 3\n@deletei\nnext", "", -123, 3, 0},
                  // Re-created with other attribute bits: an array now.
                  {"for i = 1 to 3\n@deletei\ndim i(5)\nnext", "", -123, 4, 0},
              },
              with_statements);
}

// A poll that counts, stops at the poll given, deletes i at the poll given,
// and at another turns i temporary in place (no name added or removed).
struct PollScript {
    int polls = 0;
    int stop_at = -1;
    int delete_at = -1;
    int retag_at = -1;
};

static intptr_t QUILL_CALL scripted_poll(Quill_context* context, void* data) {
    auto* script = static_cast<PollScript*>(data);
    ++script->polls;
    if (script->polls == script->delete_at) delete_i_statement(context, nullptr, 0, nullptr);
    if (script->polls == script->retag_at) quill::find_name(context, "i")->attr ^= ATTR_TEMP;
    return script->polls == script->stop_at ? 99 : 0;
}

// next goes on with its loop head at once, but the head is still a statement
// of its own: polled before its test, and a failure there is reported on the
// head's line (the for's), not on the next's.
TEST(Loops, TheLoopHeadIsPolledAfterNext) {
    const std::string source = "x = 0\nfor i = 1 to 3\nx = x + i\nnext\n@print x";
    struct PollCase {
        int stop_at;
        int delete_at;
        int retag_at;
        Outcome outcome;
        int polls;
    };
    // Polls: x = 0, for, head; then per pass the assignment, the next and the head.
    const PollCase cases[] = {
        {-1, -1, -1, {0, -1, 0, "6"}, 3 + 3 * 3 + 1},
        {6, -1, -1, {99, 2, 0, ""}, 6},    // the head after the first next
        {5, -1, -1, {99, 4, 0, ""}, 5},    // the first next
        {-1, 6, -1, {-123, 2, 0, ""}, 6},  // i gone between the next and its head
        {-1, 5, -1, {-123, 4, 0, ""}, 5},  // i gone before the next
        {-1, -1, 6, {-123, 2, 0, ""}, 6},  // i of another kind at the head
    };
    for (const PollCase& c : cases) {
        SCOPED_TRACE("stop at " + std::to_string(c.stop_at) + ", delete at " + std::to_string(c.delete_at) +
                     ", retag at " + std::to_string(c.retag_at));
        BasicHost host;
        PollScript script;
        script.stop_at = c.stop_at;
        script.delete_at = c.delete_at;
        script.retag_at = c.retag_at;
        host.program().on_poll = scripted_poll;
        host.program().host_data = &script;
        EXPECT_EQ(host.run(source), c.outcome);
        EXPECT_EQ(script.polls, c.polls);
    }
}

TEST(Loops, PreparationErrors) {
    run_cases({
        {"for i = 1 to 2\n@print i\nnext i", "", -115, 3, 0},
        {"x = 1\nnext", "", -112, 2, 0},
        {"break", "", -111, 1, 0},
        {"continue 1", "", -110, 1, 0},
        {"for i = 1\nnext", "", -113, 1, 0},
        {"for i = 1 to 2", "", -119, 1, 0},
        {"for i = 1 to 2\nfor j = 1 to 2\nnext\nx = 1\nfor k = 1 to 2\n", "", -119, 5, 0},
        {"for i = 1 to 2\nfor j = 1 to 2\n@print 1", "", -119, 2, 0},
    });
}

TEST(Loops, EvaluationFailures) {
    run_cases({
        {"for i = 1/0 to 3\nnext", "", -202, 1, -2},
        {"for i = 1 to missing\nnext", "", -203, 1, -21},
        {"for i = 1 to 2 step missing\nnext", "", -204, 1, -21},
        {"for i = 1 to 2\nbreak missing\nnext", "", -201, 2, -21},
        {"for i = 1 to 2\ncontinue missing\nnext", "", -205, 2, -21},
    });

    // "step" run together with its value is no step: it stays in the limit.
    BasicHost host;
    Outcome outcome = host.run("for i = 1 to 5 step2\nnext");
    EXPECT_EQ(outcome.code, -203);
    EXPECT_EQ(outcome.line, 1);
    EXPECT_NE(outcome.inner, 0);
    EXPECT_EQ(outcome.inner, host.code_of("5 step2"));
}

TEST(Loops, ForStackSizeLimitsNesting) {
    auto size_two = [](BasicHost& host) { host.program().for_stack_size = 2; };
    run_cases({
                  {"for i = 1 to 1\nfor j = 1 to 1\n@print 1\nnext\nnext", "1", 0, -1, 0},
                  {"for i = 1 to 1\nfor j = 1 to 1\nfor k = 1 to 1\nnext\nnext\nnext", "", -114, 3, 0},
              },
              size_two);

    for (int depth : {300, 301}) {
        std::string program;
        for (int i = 0; i < depth; ++i) program += "for v" + std::to_string(i) + " = 1 to 1\n";
        program += "n = n + 1\n";
        for (int i = 0; i < depth; ++i) program += "next\n";
        BasicHost host;
        host.program().for_stack_size = 300;
        Outcome outcome = host.run(program);
        if (depth == 300) {
            EXPECT_EQ(outcome, (Outcome{0, -1, 0, ""}));
            EXPECT_EQ(host.value("n"), 1.0);
        } else {
            EXPECT_EQ(outcome, (Outcome{-114, 301, 0, ""}));
        }
    }
}
