// Calls through the shared library into functions of the host: enumeration
// callback, host function, run callbacks, statement handler and assignment
// hook. In the 32-bit build these are stdcall; if the library called any of
// them with another convention, the stack would drift by the arguments' bytes
// on every call, and the many calls below would crash or read garbage.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "quill.h"

namespace {

// Owns one context per test: Quill_init runs in the constructor and Quill_term in the destructor,
// so each test starts with an empty variable table and still cleans up when an ASSERT returns
// early.
class Context {
public:
    Context() { EXPECT_EQ(Quill_init(&context_), 1); }
    ~Context() { Quill_term(&context_); }
    Quill_context* get() { return &context_; }

private:
    Quill_context context_{};
};

// Records every name the callback sees. When the number of names reaches stop_at, the callback
// answers stop_code instead of 1.
struct Enumeration {
    std::vector<std::string> names;
    intptr_t stop_at = 0;       // call number that answers stop_code; 0 never
    intptr_t stop_code = 0;
};

intptr_t QUILL_CALL collect_variable(Quill_varinfo* info, void* callback_data) {
    auto* enumeration = static_cast<Enumeration*>(callback_data);
    enumeration->names.emplace_back(info->name);
    // Any answer other than 1 stops the enumeration, and the test expects Quill_enumerate_param to
    // return that answer: with stop_at 2 and stop_code -900, two names are recorded and the call
    // returns -900.
    if (static_cast<intptr_t>(enumeration->names.size()) == enumeration->stop_at) return enumeration->stop_code;
    return 1;
}

TEST(Callbacks, EnumerationCallback) {
    Context context;
    constexpr int variable_count = 200;
    for (int i = 0; i < variable_count; ++i) {
        Quill_varinfo info{};
        std::snprintf(info.name, sizeof info.name, "v%03d", i);
        // The test expects enumeration to report these names in the order they were created, from
        // v000 to v199.
        ASSERT_EQ(Quill_new_param(context.get(), &info), 1) << info.name;
    }

    Enumeration all;
    EXPECT_EQ(Quill_enumerate_param(context.get(), collect_variable, &all), 1);
    ASSERT_EQ(all.names.size(), size_t{variable_count});
    EXPECT_EQ(all.names.front(), "v000");
    EXPECT_EQ(all.names.back(), "v199");

    Enumeration stopped;
    stopped.stop_at = 2;
    stopped.stop_code = -900;
    EXPECT_EQ(Quill_enumerate_param(context.get(), collect_variable, &stopped), -900);
    EXPECT_EQ(stopped.names.size(), 2u);
}

struct HostFunctionLog {
    int calls = 0;
    bool arguments_intact = true;
};

// This is global because a host function receives only an intptr_t of user data, not a pointer to
// a log.
HostFunctionLog host_log;

double QUILL_CALL weighted_sum(double* arg_values, intptr_t arg_count, intptr_t* error_word, intptr_t user_data) {
    ++host_log.calls;
    // A call with any other argument count, a null or nonzero error word, or user data other than
    // the 7734 registered below marks the arguments as damaged.
    if (arg_count != 3 || error_word == nullptr || *error_word != 0 || user_data != 7734)
        host_log.arguments_intact = false;
    return arg_values[0] + 10 * arg_values[1] + 100 * arg_values[2];
}

double QUILL_CALL refuse(double*, intptr_t, intptr_t* error_word, intptr_t) {
    *error_word = -900;
    return 1.0;
}

TEST(Callbacks, HostFunction) {
    Context context;
    ASSERT_EQ(Quill_setfunc(context.get(), "wsum", 3, weighted_sum, 7734), 1);
    ASSERT_EQ(Quill_setfunc(context.get(), "refuse", 0, refuse, 0), 1);

    // Forty calls inside one evaluation: 40 * (1 + 20 + 300) = 12840.
    std::string text = "wsum(1,2,3)";
    // The first term is written before the loop and the loop adds 39 more, giving 40 calls of 1 +
    // 10*2 + 100*3 = 321 each.
    for (int i = 1; i < 40; ++i) text += "+wsum(1,2,3)";
    host_log = {};
    context.get()->expr_text = text.c_str();
    EXPECT_EQ(Quill(context.get()), 0);
    EXPECT_EQ(context.get()->result, 12840.0);
    EXPECT_EQ(host_log.calls, 40);
    EXPECT_TRUE(host_log.arguments_intact);

    context.get()->expr_text = "1+refuse()";
    EXPECT_EQ(Quill(context.get()), -900);
    EXPECT_EQ(context.get()->result, 0.0);
}

struct RunLog {
    int starts = 0;
    int polls = 0;
    int ends = 0;
    int assignments = 0;
    std::vector<double> tallied;  // the values of "i" and "count" at each @tally
    intptr_t handler_failure = 0;
};

intptr_t QUILL_CALL count_start(Quill_context*, void* host_data) {
    ++static_cast<RunLog*>(host_data)->starts;
    return 0;
}

intptr_t QUILL_CALL count_poll(Quill_context*, void* host_data) {
    ++static_cast<RunLog*>(host_data)->polls;
    return 0;
}

intptr_t QUILL_CALL count_end(Quill_context*, void* host_data) {
    ++static_cast<RunLog*>(host_data)->ends;
    return 0;
}

// Reads its two arguments through another export, from inside the run.
intptr_t QUILL_CALL tally_statement(Quill_context* context, char* args, uintptr_t args_length, void* handler_data) {
    auto* log = static_cast<RunLog*>(handler_data);
    // The library must pass args_length equal to the string's length; otherwise the handler
    // answers -1.
    if (std::strlen(args) != args_length) return -1;
    double values[2] = {};
    char* cursor = args;
    // The two argument expressions are evaluated in the same context, so i and count read the
    // running program's current values.
    intptr_t code = Quill_getargs(context, &cursor, values, 2);
    if (code != 0) {
        log->handler_failure = code;
        return code;
    }
    log->tallied.push_back(values[0]);
    log->tallied.push_back(values[1]);
    return 0;
}

// Leaves every assignment to the library.
intptr_t QUILL_CALL watch_assignment(Quill_context*, char*, uintptr_t, intptr_t, intptr_t* out_code,
                                     void* assign_data) {
    ++static_cast<RunLog*>(assign_data)->assignments;
    *out_code = 0;
    return 0;
}

TEST(Callbacks, ProgramCallbacksHandlerAndAssignmentHook) {
    Context context;
    RunLog log;
    Quill_user_statement statements[] = {{"tally", 5, tally_statement, &log}};
    const char source[] =
        "count = 0\n"
        "for i = 1 to 100\n"
        "  @tally i, count\n"
        "  count = count + 1\n"
        "next\n";
    Quill_program program{};
    program.source = source;
    program.source_length = std::strlen(source);
    // A depth of 4 is enough: the program nests one for loop and uses no if or gosub.
    program.if_stack_size = 4;
    program.for_stack_size = 4;
    program.gosub_stack_size = 4;
    program.on_start = count_start;
    program.on_poll = count_poll;
    program.on_end = count_end;
    program.host_data = &log;
    program.statements = statements;
    program.statement_count = 1;
    program.on_assign = watch_assignment;
    program.assign_data = &log;

    ASSERT_EQ(Quill_BASIC(context.get(), &program), 0) << "line " << program.error_line << ", inner "
                                                        << program.error_inner << ", handler " << log.handler_failure;
    EXPECT_EQ(log.starts, 1);
    EXPECT_EQ(log.ends, 1);
    // There are 101 assignments: count = 0 once and count = count + 1 a hundred times. The loop's
    // own stores to i are therefore not expected to reach the hook.
    EXPECT_EQ(log.assignments, 101);
    // Polls are only bounded from below: the first assignment, plus three statements in each of
    // the 100 passes.
    EXPECT_GE(log.polls, 1 + 3 * 100);  // at least the assignments and tallies
    ASSERT_EQ(log.tallied.size(), 200u);
    for (int pass = 0; pass < 100; ++pass) {
        // At each tally, i is one ahead of count. Pass 0 records i = 1 and count = 0; pass 99
        // records 100 and 99.
        EXPECT_EQ(log.tallied[2 * pass], pass + 1.0);
        EXPECT_EQ(log.tallied[2 * pass + 1], static_cast<double>(pass));
    }
    Quill_varinfo info{};
    ASSERT_EQ(Quill_search_param(context.get(), "count", &info), 1);
    // count keeps its final value after the run and can be read back through the search export.
    EXPECT_EQ(*info.values, 100.0);
}

}  // namespace
