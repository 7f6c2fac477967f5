// Writing values: the assignment routine and its exports, array
// declarations with initial values, and what stays after a failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "assignment.h"
#include "heap_text.h"
#include "huge_allocations.h"
#include "memory.h"
#include "name_table.h"
#include "quill.h"
#include "allocation_sweep.h"
#include "test_context.h"
#include "variable_helpers.h"

namespace {

using quill_sweep::fail_each_allocation;
using quill_test::HeapText;
using quill_test::TableSnapshot;
using quill_test::TestContext;

double QUILL_CALL host_fails(double*, intptr_t, intptr_t* error_word, intptr_t) {
    *error_word = -900;
    return 1.0;
}

// Fills a context with a(10), m(3, 4), the scalars s = 2 and u = 1, the
// host constant g0, the failing host function fail() and the built-in names
// sin and pi.
void prepare(TestContext& context) {
    // A failed ASSERT here returns only from prepare, not from the calling test, so the test goes
    // on with a partly filled context and reports further failures as well as this one.
    ASSERT_TRUE(context.ready());
    Quill_context* ctx = context.get();
    // The built-in names must be present so that the cases writing to pi or sin, or declaring
    // pi(2) or sin(2), meet an existing name and fail with -6 or -30.
    quill_test::ensure_builtin_names(ctx);
    ASSERT_EQ(quill_test::new_array(ctx, "a", 10), 1);
    ASSERT_EQ(quill_test::new_array(ctx, "m", 3, 4), 1);
    ASSERT_EQ(quill_test::new_scalar(ctx, "s"), 1);
    ASSERT_EQ(quill_test::new_scalar(ctx, "u"), 1);
    // The values are written straight into the table entries. s = 2 drives the index cases: "a(
    // s+1 ) = 6" writes a(3), and "c(s+1)" declares three elements.
    quill::find_name(ctx, "s")->payload.value = 2.0;
    quill::find_name(ctx, "u")->payload.value = 1.0;
    // g0 is a constant, so "g0 = 1" is refused with -6 and g0 still reads 2.5.
    ASSERT_EQ(Quill_setconst(ctx, "g0", 2.5), 1);
    ASSERT_EQ(Quill_setfunc(ctx, "fail", 0, host_fails, 0), 1);
}

// Returns the value even when evaluation fails; the failed EXPECT on the code marks the test, and
// the caller's own comparison then fails too.
double value_of_in(TestContext& context, const std::string& expression) {
    quill_test::Evaluation evaluation = context.eval(expression);
    EXPECT_EQ(evaluation.code, 0) << expression;
    return evaluation.value;
}

// Each test shares one context prepared in SetUp. The table-driven tests build a fresh context per
// case, so one case's writes never reach the next case.
class Assignment : public ::testing::Test {
protected:
    void SetUp() override { prepare(context); }
    // Resets the counters read by fail_each_allocation and live_allocations, so that counts from
    // one test do not carry into the next.
    void TearDown() override { quill::testing::reset_allocation_counters(); }

    Quill_context* ctx() { return context.get(); }
    double value_of(const std::string& expression) { return value_of_in(context, expression); }
    bool exists(const char* name) { return quill::find_name(ctx(), name) != nullptr; }

    TestContext context;
};

// A single case: the text given to Quill_substitution, the code expected back, and an expression
// to read afterwards with its expected value.
struct AssignCase {
    std::string text;
    intptr_t code;
    const char* check;  // an expression to evaluate afterwards, or null
    double expected;
};

// Examples from the cases: a(-0.5) truncates to a(0). In "t = u = 1" the second = compares u
// (which is 1) with 1, so t becomes 1, and with 2 it becomes 0. A name of 33 letters is accepted
// and one of 34 is refused with -29. An index of 2^32 + 1 is refused with -20 rather than wrapping
// to a(1).
TEST_F(Assignment, TargetsAndTheirErrors) {
    const AssignCase cases[] = {
        {"x = 3", 0, "x", 3},
        {"  x=-3", 0, "x", -3},
        {"x = x + 1", 0, "x", 1},                     // the new variable is 0 on the right
        {"s = s * 5", 0, "s", 10},
        {"a b = 4", 0, "ab", 4},                      // white space inside the name
        {"t = u = 1", 0, "t", 1},                     // the second = compares
        {"t = u = 2", 0, "t", 0},
        {"abcdefghijklmnopqrstuvwxyzabcdefg = 1", 0, "abcdefghijklmnopqrstuvwxyzabcdefg", 1},
        {"a(9) = 5", 0, "a(9)", 5},
        {"a(-0.5) = 5", 0, "a(0)", 5},                // truncated toward zero
        {"a( s+1 ) = 6", 0, "a(3)", 6},
        {"m(2, 3) = 7", 0, "m(2,3)", 7},
        {"m(0,0)=8", 0, "m(0,0)", 8},
        {"s += 1", -32, "s", 2},
        {"s", -32, "s", 2},
        {"s 1", -32, "s", 2},
        {"q += 1", -32, nullptr, 0},
        {"newarr(1) = 2", -32, nullptr, 0},
        {"a(1) 5", -32, "a(1)", 0},
        {"a(1) += 5", -32, "a(1)", 0},
        {"1a = 2", -29, nullptr, 0},
        {"= 2", -29, nullptr, 0},
        {"", -29, nullptr, 0},
        {"_x = 1", -29, nullptr, 0},
        {"abcdefghijklmnopqrstuvwxyzabcdefgh = 1", -29, nullptr, 0},
        {"pi = 3", -6, "pi", 3.141592653589793},
        {"sin = 1", -6, nullptr, 0},
        {"g0 = 1", -6, "g0", 2.5},
        {"a = 5", -22, nullptr, 0},
        {"a(1, 2) = 5", -23, nullptr, 0},
        {"a(1 = 5", -23, nullptr, 0},
        {"m(2) = 7", -8, nullptr, 0},
        {"a(10) = 5", -20, nullptr, 0},
        {"a(-1) = 5", -20, nullptr, 0},
        {"a(1e300) = 5", -20, nullptr, 0},
        {"a(2^32 + 1) = 5", -20, "a(1)", 0},        // no wrap into range on 32 bits
        {"m(1, 2^32) = 5", -20, "m(1, 0)", 0},
        {"m(3, 0) = 1", -20, nullptr, 0},
        {"m(0, 4) = 1", -20, nullptr, 0},
        {"m(-1, 0) = 1", -20, nullptr, 0},
        {"m(0, -1e300) = 1", -20, nullptr, 0},
        {"a(1/0) = 1", -2, nullptr, 0},
        {"s = 1, 2", -1, "s", 2},                     // more text after the value
        {"s = 1)", -4, "s", 2},
        {"s = (1", -4, "s", 2},
        {"s = fail()", -900, "s", 2},                 // a host function's code, unchanged
        {"a(2) = 1/0", -2, "a(2)", 0},
    };
    // A new context per case, so every case starts from a(10), m(3, 4), s = 2 and u = 1, whatever
    // earlier cases wrote.
    for (const AssignCase& c : cases) {
        TestContext fresh;
        prepare(fresh);
        HeapText text(c.text);
        TableSnapshot before(*fresh.get());
        EXPECT_EQ(Quill_substitution(fresh.get(), text.get(), 0, nullptr, nullptr, nullptr), c.code) << c.text;
        // Only failures are compared with the snapshot, because a successful case may add a name.
        // Every failing case must leave the table exactly as it found it.
        if (c.code != 0) {
            EXPECT_TRUE(TableSnapshot(*fresh.get()) == before) << c.text;
        }
        if (c.check != nullptr) {
            EXPECT_EQ(value_of_in(fresh, c.check), c.expected) << c.text;
        }
    }
}

// Unlike a syntax error, a failing value still leaves the new name y in the table with 0, and
// result is 0.
TEST_F(Assignment, ANewVariableStaysWithZeroWhenTheValueFails) {
    HeapText text("y = 1/0");
    EXPECT_EQ(Quill_substitution(ctx(), text.get(), 0, nullptr, nullptr, nullptr), -2);
    EXPECT_EQ(context->result, 0.0);
    ASSERT_TRUE(exists("y"));
    EXPECT_EQ(value_of("y"), 0.0);
}

// The value is evaluated before the name is checked. So "if = 1/0" reports the division error
// (-2), not the refused name (-6). Either way the table is unchanged.
TEST_F(Assignment, ARefusedNewNameFailsAfterTheValue) {
    struct Case {
        const char* text;
        intptr_t code;
    };
    // The value is evaluated first, so its own failure comes first.
    for (Case c : {Case{"if = 1", -6}, Case{"x.y = 1", -6}, Case{"if = 1/0", -2}, Case{"q-b = 1", -32}}) {
        HeapText text(c.text);
        TableSnapshot before(*ctx());
        EXPECT_EQ(Quill_substitution(ctx(), text.get(), 0, nullptr, nullptr, nullptr), c.code) << c.text;
        EXPECT_EQ(context->result, 0.0) << c.text;
        EXPECT_TRUE(TableSnapshot(*ctx()) == before) << c.text;
    }
    // Once the context has a reserved list and reject_hex_names set, "PRINT" is refused even
    // though the list holds "print", and "ffh" is refused as well. Neither name is created.
    const char* reserved[] = {"print"};
    context->reserved_names = reserved;
    context->reserved_count = 1;
    context->reject_hex_names = 1;
    for (const char* name : {"PRINT", "ffh"}) {
        std::string text = std::string(name) + " = 1";
        EXPECT_EQ(Quill_substitution(ctx(), text.c_str(), 0, nullptr, nullptr, nullptr), -6) << text;
        EXPECT_FALSE(exists(name)) << text;
    }
}

// The name comes back in lower case ("S" gives "s"). A scalar reports kind 0 with zero dimensions.
// For a 1-D array, dim2 is 1.
TEST_F(Assignment, SubstitutionDescribesWhatItAssigned) {
    struct Case {
        const char* text;
        intptr_t kind, dim1, dim2, index1, index2;
        const char* name;
    };
    const Case cases[] = {
        {"x = 3", 0, 0, 0, 0, 0, "x"},
        {"S = 4", 0, 0, 0, 0, 0, "s"},
        {"a(9) = 5", 1, 10, 1, 9, 0, "a"},
        {"m(2, 3) = 7", 2, 3, 4, 2, 3, "m"},
    };
    for (const Case& c : cases) {
        Quill_varinfo info;
        // Filling info with 0x5A first makes any field that the call leaves unwritten show up as a
        // mismatch.
        std::memset(&info, 0x5A, sizeof info);
        intptr_t index1 = -7;
        intptr_t index2 = -7;
        ASSERT_EQ(Quill_substitution(ctx(), c.text, 0, &info, &index1, &index2), 0) << c.text;
        EXPECT_STREQ(info.name, c.name);
        EXPECT_EQ(info.var_kind, c.kind) << c.text;
        EXPECT_EQ(info.dim1, c.dim1) << c.text;
        EXPECT_EQ(info.dim2, c.dim2) << c.text;
        EXPECT_EQ(info.is_temp, 0) << c.text;
        EXPECT_EQ(index1, c.index1) << c.text;
        EXPECT_EQ(index2, c.index2) << c.text;
        // values is laid out with the first index running fastest. For m(2, 3) with dim1 = 3, the
        // position is 2 + 3 * 3 = 11.
        EXPECT_EQ(info.values[c.index1 + info.dim1 * c.index2], context->result) << c.text;
    }
    // m(2, 3) lies at storage position 11.
    EXPECT_EQ(quill::find_name(ctx(), "m")->payload.array.data[11], 7.0);
}

// Three kinds of failure: an index out of range, a failing value, and a syntax error. After each,
// info and both indices must still hold their sentinels.
TEST_F(Assignment, OutputsAreUntouchedOnFailure) {
    Quill_varinfo info;
    std::memset(&info, 0x5A, sizeof info);
    Quill_varinfo untouched = info;
    intptr_t index1 = -7;
    intptr_t index2 = -7;
    for (const char* text : {"a(10) = 1", "s = 1/0", "y = )"}) {
        EXPECT_NE(Quill_substitution(ctx(), text, 0, &info, &index1, &index2), 0) << text;
        EXPECT_EQ(std::memcmp(&info, &untouched, sizeof info), 0) << text;
        EXPECT_EQ(index1, -7);
        EXPECT_EQ(index2, -7);
    }
}

// quill::assign reports the table entry, the storage position (-1 for a scalar) and both indices.
// For example, m(1, 2) is at 1 + 3 * 2 = 7.
TEST_F(Assignment, TheRoutineReportsTheEntryAndTheStoragePosition) {
    struct Case {
        const char* text;
        const char* name;
        intptr_t position, i, j;
    };
    const Case cases[] = {
        {"s = 1", "s", -1, 0, 0},
        {"a(9) = 1", "a", 9, 9, 0},
        {"m(2, 3) = 1", "m", 11, 2, 3},
        {"m(1, 2) = 1", "m", 7, 1, 2},
    };
    for (const Case& c : cases) {
        Quill_entry* entry = nullptr;
        intptr_t position = -7;
        intptr_t indices[2] = {-7, -7};
        ASSERT_EQ(quill::assign(ctx(), c.text, 0, &entry, &position, indices), 0) << c.text;
        EXPECT_EQ(entry, quill::find_name(ctx(), c.name)) << c.text;
        EXPECT_EQ(position, c.position) << c.text;
        EXPECT_EQ(indices[0], c.i) << c.text;
        EXPECT_EQ(indices[1], c.j) << c.text;
    }
    // All three output pointers may be null.
    EXPECT_EQ(quill::assign(ctx(), "z = 1", 0, nullptr, nullptr, nullptr), 0);
}

// expr_text is left pointing just past the '=' (text + 3 in "s = 6 * 7"), and result holds the
// assigned value, 42.
TEST_F(Assignment, TheValueIsLeftInResultAndTheTextBehindTheEqualSign) {
    const char* text = "s = 6 * 7";
    ASSERT_EQ(Quill_substitution(ctx(), text, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(context->result, 42.0);
    EXPECT_EQ(context->expr_text, text + 3);
}

// With the temporary flag set, both names created here are marked ATTR_TEMP, including t2, whose
// value failed. The existing s keeps its plain attribute, so Quill_delete_tempparam removes t1 and
// leaves s.
TEST_F(Assignment, TemporaryFlagMarksOnlyWhatTheCallCreates) {
    ASSERT_EQ(Quill_substitution(ctx(), "t1 = 1", 1, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(Quill_substitution(ctx(), "s = 1", 1, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(Quill_substitution(ctx(), "t2 = 1/0", 1, nullptr, nullptr, nullptr), -2);
    EXPECT_EQ(quill::find_name(ctx(), "t1")->attr, ATTR_SCALAR | ATTR_TEMP);
    EXPECT_EQ(quill::find_name(ctx(), "t2")->attr, ATTR_SCALAR | ATTR_TEMP);
    EXPECT_EQ(quill::find_name(ctx(), "s")->attr, ATTR_SCALAR);
    ASSERT_EQ(Quill_delete_tempparam(ctx()), 1);
    EXPECT_FALSE(exists("t1"));
    EXPECT_TRUE(exists("s"));
}

// The text is 13 bytes for "long_name = 0", plus 46 × 4 for " + 1", plus 3 spaces, which makes 200
// bytes and a value of 46.
TEST_F(Assignment, SubstitutionNAssignsExactlyTheGivenBytes) {
    // 200 bytes with no NUL behind them: the sanitizer sees any read past them.
    std::string long_text = "long_name = 0";
    for (int k = 0; k < 46; ++k) long_text += " + 1";
    long_text += "   ";
    ASSERT_EQ(long_text.size(), 200u);
    std::vector<char> bytes(long_text.begin(), long_text.end());
    const double expected = 46.0;
    ASSERT_EQ(Quill_substitution_n(ctx(), bytes.data(), 200, 0, nullptr, nullptr, nullptr), 0);
    // The context points into the caller's text, never into the freed copy.
    EXPECT_EQ(context->cursor, bytes.data() + 200);
    // Byte 10 is the '=' of "long_name =", so the text behind it starts at byte 11.
    EXPECT_EQ(context->expr_text, bytes.data() + 11);
    EXPECT_EQ(value_of("long_name"), expected);
    // long_name is reset to 0 so that the NUL-terminated call must set 46 again, showing both
    // entry points give the same result.
    ASSERT_EQ(Quill_substitution(ctx(), "long_name = 0", 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Quill_substitution(ctx(), long_text.c_str(), 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(value_of("long_name"), expected);

    std::vector<char> short_bytes = {'y', '=', '2', '*', '3', '9', '9'};
    // Only the 5 bytes "y=2*3" are read, which gives 6. Reading the trailing "99" as well would
    // give 2 * 399.
    ASSERT_EQ(Quill_substitution_n(ctx(), short_bytes.data(), 5, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(context->cursor, short_bytes.data() + 5);
    EXPECT_EQ(value_of("y"), 6.0);

    // The length covers all of "a(10) = 1" (9 bytes), so the range check still gives -20. A null
    // text of length 0 is -29, and a negative length is -1.
    EXPECT_EQ(Quill_substitution_n(ctx(), "a(10) = 1", 9, 0, nullptr, nullptr, nullptr), -20);
    EXPECT_EQ(Quill_substitution_n(ctx(), nullptr, 0, 0, nullptr, nullptr, nullptr), -29);
    EXPECT_EQ(Quill_substitution_n(ctx(), "s = 1", -1, 0, nullptr, nullptr, nullptr), -1);
}

TEST_F(Assignment, OutOfMemory) {
    std::string long_text = "s = 1";
    long_text.resize(300, ' ');
    // The 300-byte length makes Quill_substitution_n copy its input. Each result of the sweep is
    // expected to be either success (0) or -100.
    EXPECT_EQ(fail_each_allocation(
                  ctx(), [&] { return Quill_substitution_n(ctx(), long_text.data(), 300, 0, nullptr, nullptr, nullptr); },
                  0, -100),
              1);
    // A new name that cannot be inserted: -6, and nothing is created.
    EXPECT_EQ(fail_each_allocation(ctx(), [&] { return Quill_substitution(ctx(), "fresh = 1", 0, nullptr, nullptr, nullptr); },
                                   0, -6),
              1);
    // Reading fresh afterwards shows that the assignment does take place once allocation is no
    // longer made to fail.
    EXPECT_EQ(value_of("fresh"), 1.0);
}

// ---- Declarations --------------------------------------------------------

struct DeclareCase {
    std::string text;
    intptr_t code;
    // Each check is evaluated in the same context after the declaration, whatever code it
    // returned.
    std::vector<std::pair<const char*, double>> checks;  // expressions and their values afterwards
};

// Initial values fill the first index fastest: d(2, 2) = (1, 2, 3, 4) gives d(1,0) = 2 and d(0,1)
// = 3. Missing values and an empty slot such as "(,5)" stay 0. When too many values are given, the
// call returns -8 but keeps the elements already written.
TEST_F(Assignment, Declarations) {
    const DeclareCase cases[] = {
        {"", 0, {}},
        {"  ", 0, {}},
        {"c(3)", 0, {{"c(2)", 0}}},
        {"c(3), d(2, 2) = (1, 2, 3, 4)", 0, {{"d(1,1)", 4}, {"d(0,1)", 3}, {"c(0)", 0}}},
        {"e(2, 3) = (1, 2, 3, 4, 5, 6)", 0, {{"e(0,0)", 1}, {"e(1,0)", 2}, {"e(0,1)", 3}, {"e(1,2)", 6}}},
        {"c(3) = (1)", 0, {{"c(0)", 1}, {"c(1)", 0}, {"c(2)", 0}}},
        {"c(2) = (,5)", 0, {{"c(0)", 0}, {"c(1)", 5}}},
        {"c(2) = (1, 2), d(1)", 0, {{"c(1)", 2}, {"d(0)", 0}}},
        {"c(2) = ( 7 ) ,d(1)= (8) ", 0, {{"c(0)", 7}, {"d(0)", 8}}},
        {"c(2), ", 0, {{"c(1)", 0}}},                      // a comma at the end
        {"c(2.9)", 0, {{"c(1)", 0}}},                      // dimensions are truncated
        {"c(s+1)", 0, {{"c(2)", 0}}},
        {"c(3) = (1, 2, 3), d(c(2))", 0, {{"d(2)", 0}}},   // earlier arrays of the list
        {"c(1) = (c(0) + 1)", 0, {{"c(0)", 1}}},
        {"c(2) = (1, 2, 3)", -8, {{"c(0)", 1}, {"c(1)", 2}}},
        {"c(2) = (1, 2,)", -8, {{"c(1)", 2}}},
        {"c(2) = (1, 2", -8, {{"c(1)", 2}}},
        {"c(2) = (1, 2) x", -8, {{"c(1)", 2}}},
        {"c(2) x", -31, {{"c(1)", 0}}},
        {"c(2) d(1)", -31, {}},
        {"c(2) = 1", -22, {}},
        {"f = 3", -22, {}},
        {"f 2", -22, {}},
        {"c(2", -23, {}},
        {"c(2, 3, 4)", -23, {}},
        {"s(2)", -30, {}},
        {"A(2)", -30, {}},
        {"pi(2)", -30, {}},
        {"sin(2)", -30, {}},
        {"g0(2)", -30, {}},
        {"c(2), c(3)", -30, {{"c(1)", 0}}},
        {"1c(2)", -29, {}},
        {"c(2),, d(1)", -29, {{"c(1)", 0}}},
        {"(2)", -29, {}},
        {"c(1/0)", -2, {}},
        {"c(2) = (1/0)", -2, {{"c(0)", 0}}},
        {"c(2) = (fail())", -900, {}},
    };
    // A fresh context per case, because a successful declaration leaves its arrays behind and
    // would make later cases fail as duplicates.
    for (const DeclareCase& c : cases) {
        TestContext fresh;
        prepare(fresh);
        HeapText text(c.text);
        EXPECT_EQ(quill::declare_arrays(fresh.get(), text.get(), 0), c.code) << c.text;
        for (const auto& [expression, value] : c.checks) EXPECT_EQ(value_of_in(fresh, expression), value) << c.text;
    }
}

// Every refused declaration returns -6, leaves the table as it was, and leaves the number of live
// allocations unchanged, so no storage is left behind. 2^62 × 2^62 is refused instead of
// overflowing to a small product.
TEST_F(Assignment, DeclaredDimensionsMustGiveStorage) {
    const std::string refused[] = {
        "d(0)", "d(-1)", "d(2, 0)", "d(2, -3)", "d(-2, -3)", "d(-0.5)",
        "d(1e300)",                  // beyond every integer
        "d(2^62, 2^62)",             // the product overflows
        "d(2^44)",                   // more bytes than the address space (and 32 bits)
        "d(2^31, 2^31)",
        "if(2)", "a.b(2)",           // refused names
    };
    for (const std::string& text : refused) {
        TableSnapshot before(*ctx());
        long live = quill::testing::live_allocations();
        EXPECT_EQ(quill::declare_arrays(ctx(), text.c_str(), 0), -6) << text;
        EXPECT_TRUE(TableSnapshot(*ctx()) == before) << text;
        EXPECT_EQ(quill::testing::live_allocations(), live) << text;
    }
    // Only with 4-byte pointers: 2^32 + 2 elements must be refused rather than wrapping to 2.
    if (sizeof(void*) == 4) {
        // 2^32 + 2 must not wrap to 2 elements on 32 bits.
        EXPECT_EQ(quill::declare_arrays(ctx(), "w(2^32 + 2)", 0), -6);
        EXPECT_FALSE(exists("w"));
    }
}

// c1 is created and filled before c2(0) fails the call with -6. It stays, marked temporary because
// the flag is 1.
TEST_F(Assignment, WhatADeclarationCreatedStaysAfterAFailure) {
    EXPECT_EQ(quill::declare_arrays(ctx(), "c1(2) = (5), c2(0)", 1), -6);
    ASSERT_TRUE(exists("c1"));
    EXPECT_EQ(value_of("c1(0)"), 5.0);
    EXPECT_EQ(quill::find_name(ctx(), "c1")->attr, ATTR_ARRAY1 | ATTR_TEMP);
    EXPECT_EQ(quill::declare_arrays(ctx(), "c3(2, 2)", 1), 0);
    EXPECT_EQ(quill::find_name(ctx(), "c3")->attr, ATTR_ARRAY2 | ATTR_TEMP);
}

// Unlike Quill_substitution, quill::declare_arrays does not move expr_text.
TEST_F(Assignment, DeclarationLeavesExprTextAlone) {
    const char* marker = "marker";
    context->expr_text = marker;
    ASSERT_EQ(quill::declare_arrays(ctx(), "c(2) = (1, 2)", 0), 0);
    EXPECT_EQ(context->expr_text, marker);
}

// Each of the two allocations made to fail gives -6 with nothing created. The final call succeeds,
// so c(1) then reads 2.
TEST_F(Assignment, DeclarationOutOfMemory) {
    // Storage and bucket: either failing gives -6 with nothing created.
    EXPECT_EQ(fail_each_allocation(ctx(), [&] { return quill::declare_arrays(ctx(), "c(3) = (1, 2)", 0); }, 0, -6), 2);
    EXPECT_EQ(value_of("c(1)"), 2.0);
}

// These are the corner elements of both arrays. m(0, 3) is at 0 + 3 * 3 = 9 and m(2, 3) at 2 + 3 *
// 3 = 11.
TEST_F(Assignment, EveryBoundaryElementIsWrittenInPlace) {
    // Written through assignment, read back through the storage, under the sanitizer.
    struct Case {
        const char* text;
        const char* array;
        intptr_t position;
    };
    const Case cases[] = {
        {"a(0) = 1", "a", 0}, {"a(9) = 2", "a", 9},           {"m(0, 0) = 3", "m", 0},
        {"m(2, 0) = 4", "m", 2}, {"m(0, 3) = 5", "m", 9},     {"m(2, 3) = 6", "m", 11},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Quill_substitution(ctx(), c.text, 0, nullptr, nullptr, nullptr), 0) << c.text;
        EXPECT_EQ(quill::find_name(ctx(), c.array)->payload.array.data[c.position], context->result) << c.text;
    }
}

}  // namespace

namespace {

// zap() deletes the array named by its user data's context: a host function
// that changes the table in the middle of an assignment to that array.
double QUILL_CALL zap(double*, intptr_t, intptr_t*, intptr_t user_data) {
    // user_data carries the context pointer given to Quill_setfunc, so the function can change the
    // same table that is evaluating it.
    Quill_delete_param(reinterpret_cast<Quill_context*>(user_data), "arr");
    return 0.0;
}

// shrink() replaces arr by a one-element array.
double QUILL_CALL shrink(double*, intptr_t, intptr_t*, intptr_t user_data) {
    auto* context = reinterpret_cast<Quill_context*>(user_data);
    // After this call arr has only index 0. So "arr(0) = shrink()" stores 5 in the new array,
    // while "arr(1) = shrink()" is refused with -6.
    Quill_delete_param(context, "arr");
    quill_test::new_array(context, "arr", 1);
    return 5.0;
}

}  // namespace

// The array is found again after a host function may have changed the
// table: an assignment or declaration whose target was taken away fails as a
// missing target (-6), an element read whose array went away in its index as
// a missing name (-21), instead of touching freed storage. The address
// sanitizer build catches any access to the freed array.
TEST(TargetChanged, AHostFunctionThatRemovesOrShrinksTheArrayFailsTheAccess) {
    // For assignment and expression rows, arr(3) exists before the call. For declaration rows, the
    // declaration itself creates arr, and the host function then removes or replaces it in the
    // middle of the initial values.
    enum Mode { assignment, declaration, expression };
    struct Row {
        const char* text;
        Mode mode;
        intptr_t code;
    };
    const Row rows[] = {
        {"arr(1) = zap()", assignment, -6},
        {"arr(2) = 1 + zap()", assignment, -6},
        {"arr(zap()) = 1", assignment, -6},
        {"arr(1) = shrink()", assignment, -6},
        {"arr(0) = shrink()", assignment, 0},
        {"arr(3) = (zap(), 1, 2)", declaration, -6},
        {"arr(3) = (1, 2, zap())", declaration, -6},
        {"arr(3) = (shrink(), 1, 2)", declaration, -6},
        {"arr(zap())", expression, -21},
        {"arr(shrink() - 5)", expression, 0},
    };
    for (const Row& row : rows) {
        TestContext context;
        ASSERT_TRUE(context.ready());
        Quill_context* ctx = context.get();
        // The context is passed as user data, so each function acts on this row's context.
        ASSERT_EQ(Quill_setfunc(ctx, "zap", 0, zap, reinterpret_cast<intptr_t>(ctx)), 1);
        ASSERT_EQ(Quill_setfunc(ctx, "shrink", 0, shrink, reinterpret_cast<intptr_t>(ctx)), 1);
        intptr_t code;
        if (row.mode == declaration) {
            code = quill::declare_arrays(ctx, row.text, 0);
        } else {
            // Declaration rows skip this step: creating arr beforehand would make their
            // declaration fail as a duplicate.
            ASSERT_EQ(quill_test::new_array(ctx, "arr", 3), 1);
            code = row.mode == assignment ? Quill_substitution(ctx, row.text, 0, nullptr, nullptr, nullptr)
                                          : context.eval(row.text).code;
        }
        EXPECT_EQ(code, row.code) << row.text;
        if (row.code == 0 && row.mode == assignment) {
            // Only "arr(0) = shrink()" reaches this check. The 5 must land in the one-element
            // array that shrink made, not in the freed one.
            EXPECT_EQ(value_of_in(context, "arr(0)"), 5.0) << row.text;
        }
    }
}
