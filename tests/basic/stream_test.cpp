// The prepared program's instruction stream against the same program run
// statement by statement: every program below must leave the host exactly
// what the records leave it (result code, line, inner code, what it
// printed and when it was polled, the table, the context's fields), with and
// without a poll, since the poll changes how the stream is laid out, and
// with a poll that changes the table and the nesting limit under the run.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "basic/stream.h"
#include "basic_host.h"
#include "table_check.h"

using basic_test::BasicHost;
using basic_test::Outcome;

namespace {

struct Seen {
    Outcome outcome;
    quill_test::TableRecord table;
    double result;
    intptr_t paren_depth;
};

intptr_t QUILL_CALL logged_poll(Quill_context*, void* data) {
    static_cast<BasicHost*>(data)->print("|");
    return 0;
}

// Every seventh poll makes a name (the table changes shape), the 40th sets
// paren_limit to 2 and the 60th removes i, which a loop may be running on.
int poll_count = 0;
intptr_t QUILL_CALL churning_poll(Quill_context* context, void* data) {
    static_cast<BasicHost*>(data)->print("|");
    ++poll_count;
    if (poll_count % 7 == 0) {
        Quill_varinfo info{};
        std::snprintf(info.name, sizeof info.name, "n%d", poll_count);
        Quill_new_param(context, &info);
    }
    if (poll_count == 40) context->paren_limit = 2;
    if (poll_count == 60) Quill_delete_param(context, "i");
    return 0;
}

// The fifth poll flips i's temporary mark, which adds or removes no name.
intptr_t QUILL_CALL marking_poll(Quill_context* context, void* data) {
    static_cast<BasicHost*>(data)->print("|");
    if (++poll_count == 5 && Quill_set_tempflag(context, "i", 1) == 1) Quill_set_tempflag(context, "i", 0);
    return 0;
}

enum class Poll { none, logged, churning, marking };

// "@del name": removes a variable, which moves the names after it.
intptr_t QUILL_CALL delete_name(Quill_context* context, char* args, uintptr_t, void*) {
    std::string name(args);
    name.erase(0, name.find_first_not_of(' '));
    Quill_delete_param(context, name.c_str());
    return 0;
}

// "@limit n": sets paren_limit.
intptr_t QUILL_CALL set_limit(Quill_context* context, char* args, uintptr_t, void*) {
    context->paren_limit = std::atoi(args);
    return 0;
}

double QUILL_CALL halve(double* args, intptr_t, intptr_t*, intptr_t) { return args[0] / 2; }

// made(n): makes the variable zz (changing the table's shape) and gives n.
double QUILL_CALL make_name(double* args, intptr_t, intptr_t*, intptr_t user_data) {
    Quill_varinfo info{};
    std::snprintf(info.name, sizeof info.name, "zz");
    Quill_new_param(reinterpret_cast<Quill_context*>(user_data), &info);
    return args[0];
}

// mark(n): flips the temporary mark of i and gives n.
double QUILL_CALL flip_mark(double* args, intptr_t, intptr_t*, intptr_t user_data) {
    auto* context = reinterpret_cast<Quill_context*>(user_data);
    if (Quill_set_tempflag(context, "i", 1) == 1) Quill_set_tempflag(context, "i", 0);
    return args[0];
}

Seen run_once(const std::string& source, bool stream, Poll poll, bool temporary) {
    quill::basic::set_stream_enabled(stream);
    BasicHost host;
    host.add_statement("del", delete_name, nullptr);
    host.add_statement("limit", set_limit, nullptr);
    Quill_setfunc(host.context(), "half", 1, halve, 0);
    Quill_setfunc(host.context(), "made", 1, make_name, reinterpret_cast<intptr_t>(host.context()));
    Quill_setfunc(host.context(), "mark", 1, flip_mark, reinterpret_cast<intptr_t>(host.context()));
    host.program().temporary_variables = temporary ? 1 : 0;
    poll_count = 0;
    if (poll != Poll::none) {
        host.program().on_poll = poll == Poll::logged     ? logged_poll
                                 : poll == Poll::churning ? churning_poll
                                                          : marking_poll;
        host.program().host_data = &host;
    }
    Outcome outcome = host.run(source);
    quill::basic::set_stream_enabled(true);
    const Quill_context& context = *host.context();
    return {outcome, quill_test::TableRecord(context), context.result, context.paren_depth};
}

const char* poll_name(Poll poll) {
    switch (poll) {
    case Poll::none: return "without a poll";
    case Poll::logged: return "polled";
    case Poll::churning: return "churned";
    case Poll::marking: return "marked";
    }
    return "";
}

bool has_name(const Seen& seen, const std::string& name) {
    for (const auto& entry : seen.table.entries)
        if (entry.name == name) return true;
    return false;
}

// The records' outcome, after checking that the stream gives the same.
// Programs whose statements that repeat all run as records (a host function
// in a text, a name that is never there, a value folded to infinity) say so.
enum class Runs { stream, records_only };

std::optional<Seen> expect_same(const std::string& source, bool temporary = true,
                                std::initializer_list<Poll> polls = {Poll::none, Poll::logged, Poll::churning},
                                Runs runs = Runs::stream) {
    std::optional<Seen> last;
    for (Poll poll : polls) {
        SCOPED_TRACE(std::string(poll_name(poll)) + ": " + source);
        const Seen records = run_once(source, false, poll, temporary);
        // A stream that quietly stopped being built would pass every
        // comparison: it must have run.
        const uintptr_t runs_before = quill::basic::stream_runs();
        const Seen stream = run_once(source, true, poll, temporary);
        if (runs == Runs::stream) {
            EXPECT_GT(quill::basic::stream_runs(), runs_before) << "the stream never ran";
        }
        EXPECT_EQ(stream.outcome, records.outcome);
        EXPECT_TRUE(stream.table.comparable() == records.table.comparable());
        EXPECT_EQ(stream.paren_depth, records.paren_depth);
        if (!std::isnan(records.result)) {
            EXPECT_EQ(stream.result, records.result);
        }
        last = records;
    }
    return last;
}

}  // namespace

TEST(Stream, LoopsBranchesAndSubroutinesGiveWhatRecordsGive) {
    const char* programs[] = {
        // Arithmetic in a counting loop, if/else blocks inside it.
        "s = 0\nfor i = 1 to 300\n  s = (s + (i * 7) % 13 + i * 3) % 99991\n  if i % 3 = 0 then\n    s = s + 1\n"
        "  else\n    if i % 2 = 0 then\n      s = s - 1\n    else\n      s = s * 2 % 1000\n    endif\n  endif\nnext\n"
        "@print s, i",
        // Arrays filled and swapped in nested loops; a two-dimensional one.
        "dim a(20) : dim m(4, 5)\nfor i = 0 to 19\n  a(i) = (i * 7919 + 13) % 101\nnext\nfor i = 0 to 18\n"
        "  for j = 0 to 18 - i\n    if a(j) > a(j + 1) then\n      t = a(j)\n      a(j) = a(j + 1)\n"
        "      a(j + 1) = t\n    endif\n  next\nnext\nfor i = 0 to 3\n  for j = 0 to 4\n    m(i, j) = i * j + a(i)\n"
        "  next\nnext\n@print a(0), a(19), m(3, 4), t",
        // break, continue, conditional break, a step and a loop that counts down.
        "s = 0\nfor i = 3 to 60\n  d = i\n  for j = 2 to i\n    if j * j > i then\n      break\n    endif\n"
        "    break i % j = 0\n  next\n  continue i % 2\n  s = s + j\nnext\nfor k = 10 to 1 step -3\n  s = s + k\nnext\n"
        "@print s, j, k",
        // gosub, return with a condition, on goto and on gosub, end with a condition.
        "s = 0\nfor i = 1 to 40\n  gosub outer\n  on i % 3 gosub a, b, c\nnext\nend s < 0\n@print s\nend\n"
        "$outer\ngosub inner\ns = (s + 1) % 97\nreturn\n$inner\ns = s + i % 7\nreturn i > 10\ns = s + 100\nreturn\n"
        "$a\ns = s + 1 : return\n$b\ns = s + 2 : return\n$c\ns = s + 3 : return\n",
        // Data read again and again; a read of an element and of two names.
        "s = 0\ndim v(2)\nfor r = 1 to 30\n  restore\n  for k = 1 to 6\n    read x\n    s = (s + x * k) % 9973\n"
        "  next\n  read v(1), y\nnext\n@print s, v(1), y\ndata 3, 1, 4, 1, 5, 9, 2, 6\n",
        // goto backwards, a loop left by goto, a label reached from both sides.
        "n = 0\n$top\nn = n + 1\nfor i = 1 to 5\n  if i = 3 then $out\nnext\n$out\nif n < 4 then $top\n@print n, i",
        // Built-ins, constants, powers and logic.
        "s = 0\nfor i = 1 to 50\n  s = s + sin(i) * pi + 2 ^ (i % 5) + (i > 3 & i < 9)\nnext\n@print s",
        // Names made as the loop runs and names removed by the host.
        "for i = 1 to 4\n  t = i * 2\n  if i = 2 then\n    @del t\n  endif\n  u = i\nnext\n@print t, u",
        // Loops started again and again: a limit and a step that read the
        // variable just assigned, a loop that runs no pass, a host function
        // in the limit that makes a name, a step read from a variable.
        "s = 0\nfor r = 1 to 30\n  for i = r to i + 3\n    s = s + i\n  next\n  for j = 5 to r step -1\n"
        "    s = s + 1\n  next\n  for k = 1 to 4 step r % 3 + 1\n    s = s * 2 % 997\n  next\nnext\n@print s, i, j, k",
        "for r = 1 to 3\n  for i = 1 to made(r)\n    s = i\n  next\nnext\n@print s, zz",
        // Deep parentheses with a limit set by the host halfway through.
        "for k = 1 to 3\n  z = ((k)) + 1\n  @print z\n  if k = 2 then\n    @limit 1\n  endif\nnext\n",
    };
    for (const char* program : programs) expect_same(program);
    const char* records_only[] = {
        // A host function in a text, and a host statement that removes the
        // loop variable.
        "s = 0\nfor i = 1 to 50\n  s = s + sin(i) * pi + half(i)\nnext\n@print s",
        "for i = 1 to 4\n  @del i\nnext\n",
    };
    for (const char* program : records_only)
        expect_same(program, true, {Poll::none, Poll::logged, Poll::churning}, Runs::records_only);
}

TEST(Stream, FailuresAreTheStatementsOwnWithTheirLinesAndInnerCodes) {
    const char* programs[] = {
        "for i = 1 to 10\n  x = 1 / (5 - i)\nnext\n",                    // division by zero in the fifth pass
        "dim a(5)\nfor i = 0 to 9\n  a(i) = i\nnext\n",                   // store out of range
        "dim a(5)\nfor i = 0 to 2\n  a((i > 1) * 1e200 * 1e200) = i\nnext\n",  // an index that overflows
        "dim m(3, 3)\nfor i = 0 to 2\n  m(1, i * 1e200 * 1e200) = i\nnext\n",
        "dim a(5)\ns = 0\nfor i = 0 to 9\n  s = s + a(i)\nnext\n",        // read out of range
        "for i = 1 to 5\n  if 1 / (3 - i) then\n  endif\nnext\n",        // a condition that fails
        "s = 0\n$again\ns = s + 1\ngosub again\n",                         // gosub stack full
        "for i = 1 to 3\n  return\nnext\n",                                // return without gosub
        "goto inside\nfor i = 1 to 3\n$inside\n  x = 1\nnext\n",           // next of a for that never ran
        "for i = 1 to 3\n  read x\nnext\ndata 1, 2\n",                     // out of data
        "dim q(2)\nfor i = 1 to 2\n  read q\nnext\ndata 1, 2\n",          // a read into an array
        "for i = 1 to 3\n  on i gosub a, b\nnext\nend\n$a\nreturn\n$b\nreturn\n",  // on index out of the list
        "for i = 1 to 3\n  pi = 3\nnext\n",                                // assignment to a constant
        "for i = 1 to 3\n  pi = i % 3\nnext\n",                            // a remainder stored in a constant
        "x = 0\nfor i = 1 to 3\n  x = (i * 1e200 * 1e200) % 7\nnext\n",  // a remainder of a level that is not finite
        "s = 1\nfor i = 1 to 3\n  s = (s + (i > 2) * 1e200 * 1e200) % 99991\nnext\n",  // the same in a store, third pass
        "for r = 1 to 3\n  for i = 1 to 3 / (2 - r)\n  next\nnext\n",      // a limit that fails
        "for r = 1 to 3\n  for i = 1 to 3 step 1 / (2 - r)\n  next\nnext\n",  // a step that fails
        "dim q(2)\nfor r = 1 to 3\n  for q = 1 to 2\n  next\nnext\n",        // a loop variable that is an array
    };
    // Texts the stream cannot hold: folded to infinity, or a name never there.
    const char* records_only[] = {
        "for i = 1 to 3\n  x = 1e300 * 1e300\nnext\n",
        "for i = 1 to 3\n  y = nothere + 1\nnext\n",
        "for i = 1 to 3\n  x = 1e300 * 1e300 % 7\nnext\n",
        "for r = 1 to 3\n  for i = 1e300 * 1e300 to 2\n  next\nnext\n",
    };
    const std::initializer_list<Poll> polls = {Poll::none, Poll::logged, Poll::churning};
    // Without temporary variables as well: names made by the run stay.
    for (bool temporary : {true, false}) {
        for (const char* program : programs) expect_same(program, temporary);
        for (const char* program : records_only) expect_same(program, temporary, polls, Runs::records_only);
    }
}

TEST(Stream, ANestedForTestsItsVariablesMarksAtItsHeadBeforeTheBody) {
    // The mark of i flipped while the limit is evaluated (by a host
    // function) or by the poll before the loop head: the head finds the
    // variable changed and fails on the for's line before the body runs.
    const std::string program = "i = 0\nfor k = 1 to 2\n  for i = 1 to 3 + mark(0)\n    x = i\n  next\nnext\n";
    const Seen marked = *expect_same(program, false, {Poll::none, Poll::logged});
    EXPECT_EQ(marked.outcome.code, -123);
    EXPECT_EQ(marked.outcome.line, 3);
    EXPECT_FALSE(has_name(marked, "x"));

    const std::string unmarked = "i = 0\nfor k = 1 to 2\n  for i = 1 to 3\n    x = i\n  next\nnext\n";
    const Seen polled = *expect_same(unmarked, false, {Poll::marking});
    EXPECT_EQ(polled.outcome.code, -123);
    EXPECT_EQ(polled.outcome.line, 3);
    EXPECT_FALSE(has_name(polled, "x"));
}
