// The evaluator: names, function calls, array elements, parentheses, the
// single character memory, levels and their terminators, Quill and Quill_n,
// and nesting that must not exhaust the stack.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "evaluation_cases.h"
#include "evaluator.h"
#include "compiled/cache.h"
#include "memory.h"
#include "truncation.h"

namespace {

using quill_test::add_array;
using quill_test::add_builtin;
using quill_test::add_host;
using quill_test::add_value;
using quill_test::TestContext;

double twice(const double* args) { return 2 * args[0]; }
double difference(const double* args) { return args[0] - args[1]; }
// Built-ins report failure through errno. "dom(1)" gives -9 and "rng(1)" gives -10, so the
// evaluator reads errno after each built-in and maps each value to its own code.
double domain_failure(const double* args) {
    errno = EDOM;
    return args[0];
}
double range_failure(const double* args) {
    errno = ERANGE;
    return args[0];
}

// Host functions receive the arguments, their count, an error word and user_data. ticks ignores
// all of them and yields 42 for "tick()".
double QUILL_CALL ticks(double*, intptr_t, intptr_t*, intptr_t) { return 42.0; }

// Sums its arguments, adds user_data and checks that it got its own count.
double QUILL_CALL sum_host(double* args, intptr_t count, intptr_t* error_word, intptr_t user_data) {
    // user_data is added as a plain integer: "sum3(1,2,3)", registered with 1000, gives 1006.
    double sum = static_cast<double>(user_data);
    for (intptr_t i = 0; i < count; ++i) sum += args[i];
    // A stale nonzero word would make the result -1, and the value check in the cases would then
    // fail.
    if (*error_word != 0) return -1.0;  // must arrive cleared
    return sum;
}

// Fails with the code given as its argument.
double QUILL_CALL fail_with(double* args, intptr_t, intptr_t* error_word, intptr_t) {
    *error_word = static_cast<intptr_t>(args[0]);
    // When the word is nonzero, the return value is discarded and the word becomes the result code
    // as it stands. "fail(5)" gives code 5, while "fail(0)" succeeds with 99.
    return 99.0;
}

// A host that leaves errno set: the evaluator must not read it as a failure.
double QUILL_CALL leaves_errno(double*, intptr_t, intptr_t*, intptr_t) {
    // "errnoset()+1" gives 4, so errno left by a host function is not examined, unlike errno after
    // a built-in.
    errno = ERANGE;
    return 3.0;
}

class EvaluatorNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.ready());
        add_value(context, "x", 3.0);
        add_value(context, "Temp", 4.0, ATTR_SCALAR | ATTR_TEMP);
        add_value(context, "k", 2.5, ATTR_CONSTANT);
        add_value(context, "ABh", 7.0);  // hides the hexadecimal literal ABh
        add_value(context, "x_1", 5.0);
        vector = add_array(context, "a", 5);
        // The matrix has 3 by 4 cells: m(2,3) lands at 2 + 3*3 = 11, holding 111.
        matrix = add_array(context, "m", 3, 4);
        ASSERT_NE(vector, nullptr);
        ASSERT_NE(matrix, nullptr);
        for (int i = 0; i < 5; ++i) vector[i] = 10 + i;
        for (int i = 0; i < 12; ++i) matrix[i] = 100 + i;  // m(i, j) at i + 3 * j
        add_builtin(context, "twice", 1, twice);
        add_builtin(context, "diff", 2, difference);
        add_builtin(context, "dom", 1, domain_failure);
        add_builtin(context, "rng", 1, range_failure);
        add_host(context, "tick", 0, ticks);
        add_host(context, "sum3", 3, sum_host, 1000);
        // With 32 parameters, "sum32(1,...,32)" is accepted, while a 33rd argument gives -23.
        add_host(context, "sum32", 32, sum_host);
        add_host(context, "fail", 1, fail_with);
        add_host(context, "errnoset", 0, leaves_errno);
    }

    TestContext context;
    double* vector = nullptr;
    double* matrix = nullptr;
};

// -29 means arguments were given to a scalar, and -21 means an unknown name. White space inside a
// name is dropped, so "x y" and "x 2" look up "xy" and "x2".
TEST_F(EvaluatorNames, VariablesAndConstants) {
    expect_cases(context, {
        {"x", 0, 3.0},
        {"X", 0, 3.0},  // case is ignored
        {" x ", 0, 3.0},
        {"temp*2", 0, 8.0},
        {"k*2", 0, 5.0},
        {"x_1", 0, 5.0},
        {"x _ 1", 0, 5.0},  // white space inside a name is skipped
        {"-x^2", 0, 9.0},
        {"x(1)", -29},
        {"k (1)", -29},
        {"x y", -21},  // the name xy
        {"zzz", -21},
        {"q", -21},
        {"h", -21},
        {"x'1", -21},  // any byte up to a separator belongs to the name
        {"x.5", -21},
        {"x\x82\xa0", -21},
        {"x x", -21},
        {"x 2", -21},  // the name x2
    });
}

// An undefined name of hex digits ending in h reads as a hexadecimal literal, and a defined name
// hides it. "ACh" = 10*16 + 12 = 172. "fgh" gives -16, and "ffhx" is an unknown name. Ten F digits
// still give 4294967295, the value of eight.
TEST_F(EvaluatorNames, UndefinedNamesEndingInH) {
    expect_cases(context, {
        {"FFh", 0, 255.0},
        {"ffH", 0, 255.0},
        {"f fh", 0, 255.0},
        {"Ah", 0, 10.0},
        {"ABh", 0, 7.0},  // a defined name wins
        {"abH", 0, 7.0},
        {"ACh", 0, 172.0},
        {"FFFFFFFFFFh", 0, 4294967295.0},
        {"-FFh+1", 0, -254.0},
        {"fgh", -16},
        {"ffhx", -21},
        {"x_h", -16},
    });
}

// name33 has 33 characters and is unknown, giving -21. One more character gives -11. A space then
// "+1" keeps -21 because the name already ended. A 33-character hex name still reads as a literal.
TEST_F(EvaluatorNames, NameLength) {
    const std::string name33 = "n" + std::string(32, 'q');
    const std::string hex33 = "f" + std::string(31, '0') + "h";
    expect_cases(context, {
        {name33.c_str(), -21},
        {(name33 + "q").c_str(), -11},
        {(name33 + " +1").c_str(), -21},
        {hex33.c_str(), 0, 4294967295.0},
    });
}

// An empty argument is 0. Too few arguments give -8. Too many arguments or a missing ")" give -23.
// A function name without "(" gives -22, and a comma list in parentheses inside an argument gives
// -12. "twice(1e308)" overflows only when its level ends and reports -10.
TEST_F(EvaluatorNames, FunctionCalls) {
    expect_cases(context, {
        {"twice(4)", 0, 8.0},
        {"TWICE(4)", 0, 8.0},
        {"t wice ( 4 )", 0, 8.0},
        {"twice(twice(1)+1)*2", 0, 12.0},
        {"twice()", 0, 0.0},  // an empty argument is 0
        {"twice( )", 0, 0.0},
        {"-twice(2)^2", 0, 16.0},
        {"diff(5,3)", 0, 2.0},
        {"diff(5, 3)", 0, 2.0},
        {"diff(,1)", 0, -1.0},
        {"diff(1,)", 0, 1.0},
        {"diff(,)", 0, 0.0},
        {"diff((1,2),3)", -12},
        {"diff(1)", -8},
        {"diff()", -8},
        {"diff(1,2,3)", -23},
        {"diff(1,2", -23},
        {"diff(1", -8},
        {"diff(", -8},
        {"twice", -22},
        {"twice+1", -22},
        {"twice(1", -23},
        {"twice(1,2)", -23},
        {"dom(1)", -9},
        {"rng(1)", -10},
        {"twice(1e308)", -10},  // a value is checked when its level ends
        {"tick()", 0, 42.0},
        {"tick( )*2", 0, 84.0},
        {"tick", -22},
        {"tick(", -23},
        {"tick(1)", -23},
        {"sum3(1,2,3)", 0, 1006.0},
        {"sum3(1,2)", -8},
        {"fail(-900)", -900},
        {"1+fail(-2005)*2", -2005},
        {"fail(5)", 5},  // any nonzero word fails, also a positive one
        {"fail(0)", 0, 99.0},
        {"errnoset()+1", 0, 4.0},
    });
    std::string all32 = "sum32(1";
    // The arguments are 1 to 32, so the sum is 32*33/2 = 528, with user_data 0.
    for (int i = 2; i <= 32; ++i) all32 += "," + std::to_string(i);
    expect_cases(context, {{(all32 + ")").c_str(), 0, 528.0}, {(all32 + ",33)").c_str(), -23}});
}

// The index is truncated toward zero, so -0.5 gives 0 and 4.9 gives 4, and an empty index is 0.
// Any index outside 0..size-1, huge ones included, gives -20. A failure inside the index keeps its
// own code, such as -2 for 1/0.
TEST_F(EvaluatorNames, ArrayElements) {
    expect_cases(context, {
        {"a(0)", 0, 10.0},
        {"a(4)", 0, 14.0},
        {"A ( 2 )", 0, 12.0},
        {"a(-0.5)", 0, 10.0},  // truncated toward zero
        {"a(4.9)", 0, 14.0},
        {"a()", 0, 10.0},
        {"a(a(0)-8)", 0, 12.0},
        {"-a(1)", 0, -11.0},
        {"a", -22},
        {"a+1", -22},
        {"a(5)", -20},
        {"a(-1)", -20},
        {"a(1e30)", -20},
        {"a(-1e30)", -20},
        {"a(1,2)", -23},
        {"a(1", -23},
        {"a(1/0)", -2},
        {"m(0,0)", 0, 100.0},
        {"m(2,0)", 0, 102.0},
        {"m(0,1)", 0, 103.0},
        {"m(2,3)", 0, 111.0},
        {"m(,1)", 0, 103.0},
        {"m(3,0)", -20},
        {"m(0,4)", -20},
        {"m(-1,0)", -20},
        {"m(0,-1)", -20},
        {"m(1)", -8},
        {"m(1,2,3)", -23},
    });
}

// After each failing text, a sum touching every kind of entry must still give the same total, so a
// failure leaves no entry changed.
TEST_F(EvaluatorNames, ErrorsLeaveTheNameTableAlone) {
    const char* failing[] = {"x(1)", "a(9)", "fail(-900)", "twice(", "zzz", "1/0", "(1"};
    for (const char* text : failing) {
        context.eval(text);
        EXPECT_EQ(context.eval("x+temp+k+a(4)+m(2,3)").value, 3.0 + 4.0 + 2.5 + 14.0 + 111.0) << text;
    }
}

// Empty, white-space-only and "()" texts all give 0. A top-level comma gives -1. An unmatched
// parenthesis gives -4. Two operands side by side, as in "2(3)", give -12.
TEST(Evaluator, EmptyTextsAndTerminators) {
    TestContext context;
    expect_cases(context, {
        {"", 0, 0.0},
        {"   ", 0, 0.0},
        {" \t\r\n\v\f", 0, 0.0},
        {"()", 0, 0.0},
        {"( )", 0, 0.0},
        {"()+1", 0, 1.0},
        {"1\r\n+\t2", 0, 3.0},
        {"1,2", -1},
        {",", -1},
        {"1)", -4},
        {")", -4},
        {"1+2)", -4},
        {"(1+2", -4},
        {"((1)", -4},
        {"(1,2)", -12},
        {"(1,)", -1},
        {"2(3)", -12},
        {"(1)(2)", -12},
        {"-(2)", 0, -2.0},
        {"!(0)", 0, 1.0},
        {"(-)", -1},
    });
}

// Each text holds a byte that can begin no token, even after a valid "1+", and every one gives -1.
TEST(Evaluator, BytesThatStartNoToken) {
    TestContext context;
    for (const char* text : {"#", "$1", "\"a\"", "@", "[1]", "_a", ":", ";", "?", "\\", "{", "}", "`",
                             "\x7f", "\x81\x40", "\xb0", "\xde", "\xff", "1+#"}) {
        EXPECT_EQ(context.eval(text).code, -1) << text;
    }
}

// Each case gives the text, the expected code and the cursor's offset afterwards. On success the
// cursor rests at the end, offset 6 for "1 + 2 ". For "1+" it stops at the end, offset 2.
TEST(Evaluator, CursorPositions) {
    TestContext context;
    add_value(context, "x", 1.0);
    context->paren_limit = 2;
    quill_test::expect_cursors(context, {
        {"1 + 2 ", 0, 6},
        {"1+#", -1, 2},
        {"1,2", -1, 1},
        {"1+2)", -4, 3},
        {"(1+2", -4, 4},
        {"1+", -1, 2},
        {"zzz+1", -21, 3},  // on the byte after the name
        {"x (1)", -29, 2},
        {"(((1)))", -5, 2},  // on the "(" beyond the limit
        {"'a' 2", -12, 5},
    });
}

// The default limit of 64 admits 64 nested pairs and refuses 65 with -5. Under a limit of 2, three
// separate groups at most two deep still sum to 6.
TEST(Evaluator, ParenthesisLimit) {
    TestContext context;
    auto nested = [](int depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); };
    EXPECT_EQ(context.eval(nested(64)).code, 0);
    EXPECT_EQ(context.eval(nested(65)).code, -5);
    context->paren_limit = 2;
    EXPECT_EQ(context.eval("((1))").code, 0);
    EXPECT_EQ(context.eval("(((1)))").code, -5);
    EXPECT_EQ(context.eval("(1)+(2)+((3))").value, 6.0);  // depth, not count
}

// Cells are addressed by single bytes: "\xb1" is cell 0 and "\xb3" is cell 2. A null memory or a
// count of 0 gives -26, and a cell beyond the count gives -27. With the count at 45, "\xdd"
// reaches cells[44], since 0xdd - 0xb1 = 44.
TEST(Evaluator, SingleCharacterMemory) {
    TestContext context;
    EXPECT_EQ(context.eval("\xb1").code, -26);  // no memory provided
    double cells[45] = {1.0, 2.0, 4.0};
    cells[44] = 45.0;
    context->char_memory = cells;
    EXPECT_EQ(context.eval("\xb1").code, -26);  // count 0
    context->char_memory_count = 3;
    expect_cases(context, {
        {"\xb1+\xb3", 0, 5.0},  // cells 0 and 2
        {"-\xb2*2", 0, -4.0},
        {"\xb4", -27},
        {"\xdd", -27},
        {"\xb1\xb2", -12},
    });
    context->char_memory_count = 45;
    EXPECT_EQ(context.eval("\xdd").value, 45.0);
    context->char_memory = nullptr;
    EXPECT_EQ(context.eval("\xb1").code, -26);
}

TEST(Evaluator, QuillN) {
    TestContext context;
    const char* saved = "the caller's expression";
    context->expr_text = saved;

    // 200 bytes without a NUL, followed by bytes that would change the value.
    std::string text;
    // 33 copies of "(1+2)+" are 198 bytes and give 99; "10" brings the text to 200 bytes and the
    // value to 109. The "*1000" past the length would change the value if it were read.
    for (int i = 0; i < 33; ++i) text += "(1+2)+";
    text += "10";
    ASSERT_EQ(text.size(), 200u);
    std::vector<char> buffer(text.begin(), text.end());
    for (char c : std::string("*1000")) buffer.push_back(c);
    EXPECT_EQ(Quill_n(context.get(), buffer.data(), 200), 0);
    EXPECT_EQ(context->result, 109.0);
    EXPECT_EQ(context->expr_text, saved);

    const char* shorter = "2*3+junk";
    EXPECT_EQ(Quill_n(context.get(), shorter, 3), 0);
    EXPECT_EQ(context->result, 6.0);
    EXPECT_EQ(context->expr_text, saved);
    // A length of 0 reads as the empty text, giving result 0.
    EXPECT_EQ(Quill_n(context.get(), shorter, 0), 0);
    EXPECT_EQ(context->result, 0.0);

    // Failure: the cursor points into the caller's text, not the copy.
    const char* failing = "1+#tail";
    EXPECT_EQ(Quill_n(context.get(), failing, 3), -1);
    EXPECT_EQ(context->cursor, failing + 2);
    EXPECT_EQ(context->result, 0.0);
    // A negative length is refused with -1.
    EXPECT_EQ(Quill_n(context.get(), failing, -1), -1);

    // Both sides of the stack copy's size.
    for (size_t length : {127u, 128u}) {
        // Lengths 127 and 128 are a lone "1" padded with spaces, and each must still give 1.
        std::string ones = "1" + std::string(length - 1, ' ');
        EXPECT_EQ(Quill_n(context.get(), ones.data(), static_cast<intptr_t>(length)), 0) << length;
        EXPECT_EQ(context->result, 1.0);
    }
}

// A 3-byte text causes no allocation. A 300-byte text takes exactly one heap copy, freed
// afterwards. When that copy fails, Quill_n returns -100, sets result to 0 and leaves expr_text as
// it was.
TEST(Evaluator, QuillNAllocatesOnlyForLongTexts) {
    TestContext context;
    std::string long_text(300, ' ');
    long_text[0] = '7';
    quill::testing::reset_allocation_counters();
    EXPECT_EQ(Quill_n(context.get(), "1+2", 3), 0);
    EXPECT_EQ(quill::testing::allocation_count(), 0);
    EXPECT_EQ(Quill_n(context.get(), long_text.data(), 300), 0);
    EXPECT_EQ(context->result, 7.0);
    EXPECT_EQ(quill::testing::allocation_count(), 1);
    EXPECT_EQ(quill::testing::live_allocations(), 0);

    const char* saved = "kept";
    context->expr_text = saved;
    quill::testing::fail_allocation_at(1);
    EXPECT_EQ(Quill_n(context.get(), long_text.data(), 300), -100);
    EXPECT_EQ(context->result, 0.0);
    EXPECT_EQ(context->expr_text, saved);
    EXPECT_EQ(quill::testing::live_allocations(), 0);
    quill::testing::reset_allocation_counters();
}

TEST(Evaluator, EvaluationAllocatesNothing) {
    TestContext context;
    double* data = add_array(context, "a", 3);
    ASSERT_NE(data, nullptr);
    add_builtin(context, "twice", 1, twice);
    quill::testing::reset_allocation_counters();
    // The text covers a call, an array element, nested parentheses, comparisons, logic, a hex
    // literal and a character literal. Together with a failing index, none of it may allocate.
    EXPECT_EQ(context.eval("twice(a(1)+(2*3))^2 <> 1.5e3 | 0FFh & 'A'").code, 0);
    EXPECT_EQ(context.eval("a(7)").code, -20);
    EXPECT_EQ(quill::testing::allocation_count(), 0);
}

// evaluate reads a single level from the cursor at the current paren_depth and stops on "," or
// ")", leaving the cursor there. Reaching ")" brings the depth back to 0.
TEST(Evaluator, LevelEvaluationForCallers) {
    TestContext context;
    // A caller that reads a parenthesized list itself: depth 1, cursor behind "(".
    const char* text = "(1+2, 3*4)";
    context->cursor = text + 1;
    context->paren_depth = 1;
    ASSERT_EQ(quill::evaluate(context.get()), 0);
    EXPECT_EQ(context->result, 3.0);
    EXPECT_EQ(*context->cursor, ',');
    ++context->cursor;
    ASSERT_EQ(quill::evaluate(context.get()), 0);
    EXPECT_EQ(context->result, 12.0);
    EXPECT_EQ(*context->cursor, ')');
    EXPECT_EQ(context->paren_depth, 0);

    // evaluate_text sets the text itself. An unmatched "(" gives -4 and zeroes the result.
    EXPECT_EQ(quill::evaluate_text(context.get(), "2*(3"), -4);
    EXPECT_EQ(context->result, 0.0);
    EXPECT_EQ(quill::evaluate_text(context.get(), " 2*(3) "), 0);
    EXPECT_EQ(context->result, 6.0);
}

// Truncation is toward zero. Values outside the int64 range, NaN and infinity all give INT64_MIN.
// 2^63 is out of range, while -2^63 equals INT64_MIN exactly.
TEST(Evaluator, TruncateToInt64) {
    struct {
        double value;
        int64_t expected;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {9.2e18, 9200000000000000000},
        {-9223372036854775808.0, INT64_MIN},
        {9223372036854775808.0, INT64_MIN},
        {1e19, INT64_MIN},
        {-1e19, INT64_MIN},
        {std::nan(""), INT64_MIN},
        {HUGE_VAL, INT64_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(quill::truncate_to_int64(c.value), c.expected) << c.value;
}

// The 32-bit form (Bessel orders, the print items' column counts).
TEST(Evaluator, TruncateToInt32) {
    struct {
        double value;
        int32_t expected;
    } cases[] = {
        {2147483647.9, INT32_MAX},   {-2147483648.9, INT32_MIN}, {-2.9, -2},
        {2147483648.0, INT32_MIN},   {-2147483649.0, INT32_MIN}, {std::nan(""), INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(quill::truncate_to_int32(c.value), c.expected) << c.value;
}

// Random texts from the bytes that matter, each in a heap block of exactly its
// size, so that the sanitizer sees any read past the NUL.
TEST(Evaluator, RandomTextsStayInsideTheirBytes) {
    TestContext context;
    add_value(context, "x", 2.0);
    add_builtin(context, "f", 1, twice);
    add_builtin(context, "g", 2, difference);
    double* data = add_array(context, "a", 3);
    ASSERT_NE(data, nullptr);
    double cells[3] = {1.0, 2.0, 3.0};
    context->char_memory = cells;
    context->char_memory_count = 3;

    const std::string pieces[] = {
        "0", "1", "9", ".", "e", "E", "h", "b", "x", "f(", "g(", "a(", "FF", "z", "+", "-", "*", "/", "%", "^",
        "<", ">", "=", "!", "&", "|", "~", "<<", ">>", "<=", "!=", "(", ")", ",", "'", "\\", " ", "\t", "\n",
        "\xb1", "\xb3", "\xdd", "\x81", "\xff", "\"", "#", "_", "1e308", "0FFh", "'A'", "'\\n'",
    };
    // The fixed seed makes every failing text reproducible.
    std::mt19937 random(20240607);
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> count(0, 24);
    quill::testing::reset_allocation_counters();
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int n = count(random); n > 0; --n) text += pieces[pick(random)];
        // Alternating limits of 64 and 3 makes the -5 path run too.
        context->paren_limit = round % 2 == 0 ? 64 : 3;
        std::unique_ptr<char[]> exact(new char[text.size() + 1]);
        std::memcpy(exact.get(), text.c_str(), text.size() + 1);
        // Twice: a text that reads well runs compiled the second time.
        for (int pass = 0; pass < 2; ++pass) {
            context->expr_text = exact.get();
            intptr_t code = Quill(context.get());
            const char* end = exact.get() + text.size();
            // No host function is registered here, so codes are never positive. Success must leave
            // the cursor exactly on the NUL with a finite result, and failure must leave result 0.
            ASSERT_LE(code, 0) << text;
            ASSERT_GE(context->cursor, exact.get()) << text;
            ASSERT_LE(context->cursor, end) << text;
            if (code == 0) {
                ASSERT_EQ(context->cursor, end) << text;
                ASSERT_TRUE(std::isfinite(context->result)) << text;
            } else {
                ASSERT_EQ(context->result, 0.0) << text;
            }
        }
    }
    // Reading needs no heap: the compiled forms of the texts read twice are
    // all that is kept, within bounds.
    EXPECT_GT(quill::testing::cache_answers(), 0);
    // The cache must have answered at least once, and what it keeps stays within 64 blocks.
    EXPECT_LE(quill::testing::live_allocations(), 64);
}

// ---- Nesting deeper than the stack allows --------------------------------

std::string nested_calls(const char* name, int depth) {
    // For example, name "f" and depth 2 give "f(f(1))".
    std::string text;
    for (int i = 0; i < depth; ++i) text += std::string(name) + "(";
    text += "1";
    return text + std::string(depth, ')');
}

std::string nested_parentheses(int depth) {
    return std::string(depth, '(') + "1" + std::string(depth, ')');
}

// The caller starts every field at 1, so a thread that returns early, when the array cannot be
// added, fails every check.
struct DeepResults {
    intptr_t parentheses_ok, parentheses_deep, calls_ok, calls_deep, indexes_ok, indexes_deep, mixed_deep;
};

void* run_deep_texts(void* argument) {
    auto* results = static_cast<DeepResults*>(argument);
    TestContext context;
    // INTPTR_MAX lifts the parenthesis limit, so only the separate nesting guard can refuse the
    // 20000-level texts with -5 before the stack overflows.
    context->paren_limit = INTPTR_MAX;
    add_builtin(context, "f", 1, twice);
    double* data = add_array(context, "a", 2);
    if (data == nullptr) return nullptr;
    data[1] = 1.0;  // a(1) = 1, so a(a(...a(1)...)) stays at index 1

    results->parentheses_ok = context.eval(nested_parentheses(256)).code;
    results->parentheses_deep = context.eval(nested_parentheses(20000)).code;
    results->calls_ok = context.eval(nested_calls("f", 256)).code;
    results->calls_deep = context.eval(nested_calls("f", 20000)).code;
    results->indexes_ok = context.eval(nested_calls("a", 256)).code;
    results->indexes_deep = context.eval(nested_calls("a", 20000)).code;
    std::string mixed;
    // There are 10000 repeats of three opening levels and none is closed. The expected -5 shows
    // that the depth guard fires before the missing closers are reported.
    for (int i = 0; i < 10000; ++i) mixed += "f((a(";
    results->mixed_deep = context.eval(mixed).code;
    return nullptr;
}

TEST(Evaluator, DeepNestingIsRefusedOnASmallStack) {
    DeepResults results{1, 1, 1, 1, 1, 1, 1};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // A 1 MiB stack is small enough that unbounded recursion at depth 20000 would overflow it.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1024 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, run_deep_texts, &results), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(results.parentheses_ok, 0);
    EXPECT_EQ(results.parentheses_deep, -5);
    EXPECT_EQ(results.calls_ok, 0);
    EXPECT_EQ(results.calls_deep, -5);
    EXPECT_EQ(results.indexes_ok, 0);
    EXPECT_EQ(results.indexes_deep, -5);
    EXPECT_EQ(results.mixed_deep, -5);
}

// Even with the limit lifted, a cap of 256 nested levels counts parentheses and calls alike. 257
// of either kind fails, one "(" around 255 calls passes, and two fail.
TEST(Evaluator, NestingCapCountsEveryKindOfLevel) {
    TestContext context;
    context->paren_limit = INTPTR_MAX;
    add_builtin(context, "f", 1, twice);
    EXPECT_EQ(context.eval(nested_parentheses(257)).code, -5);
    EXPECT_EQ(context.eval(nested_calls("f", 257)).code, -5);
    EXPECT_EQ(context.eval("(" + nested_calls("f", 255) + ")").code, 0);
    EXPECT_EQ(context.eval("((" + nested_calls("f", 255) + "))").code, -5);
    // Arguments side by side do not add up.
    std::string wide = "f(" + nested_parentheses(255) + ")+f(" + nested_parentheses(255) + ")";
    // Each argument is 256 levels deep at its peak, and the two are side by side rather than
    // nested, so this passes with 2 + 2 = 4.
    EXPECT_EQ(context.eval(wide).value, 4.0);
}

}  // namespace
