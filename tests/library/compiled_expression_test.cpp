// Compiled expressions and assignments against the text evaluator and the
// assignment routine. For every text the compiled form must either give
// exactly what the text gives (the value bit for bit, the same context
// fields, the same stored value) or give up having changed nothing at all,
// after which the text gives its usual answer. The common fast cases must
// really take the compiled path, so that it cannot silently stop being used.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "assignment.h"
#include "compiled/expression.h"
#include "evaluation_cases.h"
#include "evaluator.h"
#include "compiled/instruction_cases.h"
#include "name_table.h"
#include "random.h"
#include "table_check.h"

namespace {

using quill::CompileResult;
using quill::CompiledExpression;
using quill_test::add_array;
using quill_test::add_value;
using quill_test::TableRecord;
using quill_test::TestContext;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_record(const Quill_context& a, const Quill_context& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Owns one compiled form.
struct Compiled {
    CompiledExpression* form = nullptr;
    Compiled() = default;
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;
    ~Compiled() { quill::release_compiled(form); }
};

// Counts its calls through user_data, so a compiled attempt that calls the
// host shows even when it then gives up.
double QUILL_CALL counted_host(double* args, intptr_t, intptr_t*, intptr_t user_data) {
    ++*reinterpret_cast<long*>(user_data);
    return args[0] + 1.0;
}

// The names every text may use: scalars (one infinite, one NaN, one that
// hides the hexadecimal literal FFh), a constant, arrays of one and two
// dimensions, and a host function that counts its calls.
void fill(TestContext& context, long* host_calls) {
    ASSERT_TRUE(context.ready());
    add_value(context, "x", 1.5);
    add_value(context, "y", -2.0);
    add_value(context, "i", 1.0);
    add_value(context, "j", 2.0);
    add_value(context, "s", 12345.0);
    add_value(context, "nanv", 0.0);
    add_value(context, "infv", 0.0);
    add_value(context, "FFh", 99.0);
    // Set through the entry: no expression can produce these values.
    quill::find_name(context.get(), "nanv")->payload.value = NAN;
    quill::find_name(context.get(), "infv")->payload.value = INFINITY;
    ASSERT_EQ(Quill_setconst(context.get(), "k", 2.5), 1);
    double* a = add_array(context, "a", 5);
    double* m = add_array(context, "m", 3, 4);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(m, nullptr);
    for (int p = 0; p < 5; ++p) a[p] = 10 + p;
    for (int p = 0; p < 12; ++p) m[p] = 100 + p;  // m(i, j) at i + 3 * j
    ASSERT_EQ(Quill_setfunc(context.get(), "qf_count", 1, counted_host, reinterpret_cast<intptr_t>(host_calls)), 1);
}

std::string nested(int depth, const char* inner) {
    return std::string(static_cast<size_t>(depth), '(') + inner + std::string(static_cast<size_t>(depth), ')');
}

std::string joined(int count, const char* operand, const char* op) {
    std::string text = operand;
    for (int n = 1; n < count; ++n) text = text + op + operand;
    return text;
}

constexpr uint32_t seed = 7;  // rnd starts from it before every evaluation

// Which way a text must go; most may go either way as long as the answer is the text's.
enum class Path {
    either,
    compiled,  // compiled, and answered by the compiled form: the fast path must not rot
    text,      // side effects (host functions, rnd): always left to the text
};
constexpr Path fast = Path::compiled;
constexpr Path slow = Path::text;

// Compiles text, runs the compiled form from the context's present state and
// checks it against evaluate_text from the same state. Returns the code of
// the text; *answered tells whether the compiled form gave the answer itself.
intptr_t check_expression(Quill_context* context, const long& host_calls, const std::string& text, bool* answered) {
    *answered = false;
    Compiled compiled;
    const CompileResult result = quill::compile_expression(text.c_str(), &compiled.form);
    EXPECT_NE(result, CompileResult::out_of_memory);

    // Sentinels, so that fields the compiled form forgets to set show.
    context->cursor = "sentinel";
    context->expr_text = "sentinel";
    context->paren_depth = 17;
    context->result = -123.25;
    const Quill_context before = *context;
    const TableRecord table(*context);

    Quill_srand(seed);
    const intptr_t code = quill::evaluate_text(context, text.c_str());
    const Quill_context reference = *context;
    // Where the random sequence stands afterwards: an attempt must not move it.
    const int next_draw = quill::next_random();
    EXPECT_TRUE(TableRecord(*context) == table) << "the text changed the table";
    if (result != CompileResult::compiled) return code;

    *context = before;
    const long calls = host_calls;
    Quill_srand(seed);
    double value = -456.5;
    *answered = quill::evaluate_compiled(context, *compiled.form, text.c_str(), &value);
    EXPECT_EQ(host_calls, calls) << "the compiled form called a host function";
    EXPECT_TRUE(TableRecord(*context) == table) << "the compiled form changed the table";
    if (*answered) {
        EXPECT_EQ(code, 0) << "compiled form succeeded where the text fails";
        EXPECT_TRUE(same_bits(value, reference.result)) << "compiled " << value << ", text " << reference.result;
        EXPECT_TRUE(same_bits(value, context->result));
        EXPECT_EQ(context->cursor, reference.cursor);
        EXPECT_EQ(context->expr_text, reference.expr_text);
        EXPECT_EQ(context->paren_depth, reference.paren_depth);
        EXPECT_TRUE(same_record(*context, reference)) << "other context fields differ";
    } else {
        EXPECT_TRUE(same_record(*context, before)) << "a compiled form that gave up changed the context";
        // No reseeding: an attempt that drew from rnd would show here.
        const intptr_t again = quill::evaluate_text(context, text.c_str());
        EXPECT_EQ(again, code);
        EXPECT_TRUE(same_record(*context, reference)) << "the text after the attempt gave another answer";
    }
    EXPECT_EQ(quill::next_random(), next_draw) << "the random sequence moved differently";
    return code;
}

struct ExpressionCase {
    std::string text;
    intptr_t code;  // what the text gives
    Path path = Path::either;
    intptr_t paren_limit = 64;
};

TEST(CompiledExpression, GivesWhatTheTextGivesOrGivesUpUntouched) {
    TestContext context;
    long host_calls = 0;
    fill(context, &host_calls);
    const std::vector<ExpressionCase> cases = {
        // The loops of real programs: these must stay on the compiled path.
        {"(s + (i * 7) % 13 + i * 3) % 99991", 0, fast},
        {"m(i, j) * k", 0, fast},
        {"sin(x)*cos(y)+sqrt(x*x+y*y)", 0, fast},
        {"a(i+1) - a(i) + m(2, 3)", 0, fast},
        // Precedence, left association and every operator.
        {"1+2*3-4/2", 0, fast},
        {"2^3^2", 0, fast},
        {"2*3^2", 0, fast},
        {"2^-1", 0, fast},
        {"-2^2", 0, fast},
        {"(-2)^3", 0, fast},
        {"x^2^y", 0, fast},
        {"7%3 + -7%3*10 + 7.5%2", 0, fast},
        {"-4%2", 0, fast},  // a zero with the dividend's sign
        {"x % y + s % 7", 0, fast},
        {"1<2<3", 0, fast},
        {"3>2>1", 0, fast},
        {"(x<=1.5) + (x>=2)*2 + (x<y)*4 + (x>y)*8", 0, fast},
        {"1=1 & 1<>2 | 2!=1", 0, fast},
        {"1 < = 2", 0, fast},
        {"1==1", -12},
        {"5~3 + 5&3 + 5|3", 0, fast},
        {"6~3&5", 0, fast},
        {"1|2&3", 0, fast},
        {"-1|0", 0, fast},
        {"-1&255 + 2.9&3", 0, fast},
        {"1<<31", 0, fast},
        {"1<<32", 0, fast},
        {"-8>>1", 0, fast},
        {"x<<y + y>>x", 0, fast},
        {"nanv<<1 | infv>>1", 0, fast},
        {"x<-1", 0, fast},
        {"2*-3 + 2--3", 0, fast},
        // Signs and logical not.
        {"!0+1", 0, fast},
        {"-!x + !y*3", 0, fast},
        {"1+!2*3", 0, fast},
        {"!x", 0, fast},
        {"-0", 0, fast},
        {"-(0)", 0, fast},
        {"-x", 0, fast},
        {"+x", 0, fast},
        {"!-x", -12},
        {"--x", -12},
        {"!!x", -12},
        {"1 ! 2", -12},
        {"x!", -1},
        {"1+!", -1},
        {"1 + ! x * ! y - 3", 0, fast},
        {"-", -1},
        {"1+", -1},
        {"(1) x", -12},
        {"2 x", -18},  // white space inside a number: the literal 2x
        {"2(3)", -12},
        // Numbers in every radix, with white space inside.
        {"1 2", 0, fast},
        {"2 3+4", 0, fast},
        {"1 000 + 1.5 e 3 + 1E+5 + 1e-5", 0, fast},
        {"101b + 17o + 99d + 0FFh + 0ffH + 0FFFFFFFFFh", 0, fast},
        {"0x10 + 5. + .5", 0, fast},
        {".", -17},
        {"1e", -18},
        {"1e999", -10},
        {"12b", -13},
        {"9o", -14},
        {"1.5d", -15},
        {"0FGh", -16},
        {"12x", -18},
        {"1.2.3", -19},
        {"123456789012345678901234567890123", 0, fast},
        {"1234567890123456789012345678901234", -11},
        // Character constants.
        {"'A' + '' + '\\n' + '\\'' + ' '", 0, fast},
        {"'\\q'", -24},
        {"'ab'", -25},
        {"'", -24},
        // Names, white space inside them, kinds and the hexadecimal reading.
        {"X + Y*I", 0, fast},
        {"s in(x) + n anv = 0 + k", 0, fast},
        {"F Fh", 0, fast},  // the variable, not the literal 255
        {"ABh", 0},         // no such name: the literal
        {"ZZh", -16},
        {"zzz", -21},
        {"a b", -21},
        {"sin(zzz)", -21},
        {"x(1)", -29},
        {"k(1)", -29},
        {"a", -22},
        {"sin", -22},
        {"qf_count", -22},
        {"aaaaaaaaaabbbbbbbbbbccccccccccdddd", -11},
        {"1+#", -1},
        {"x#1", -21},  // any byte but a separator belongs to a name
        {"\xb1", -26},  // the single character memory, not provided here
        // Elements in and out of range.
        {"a(4) + a(-0.5)", 0, fast},
        {"m(2, 3) + m(0,0)", 0, fast},
        {"a(5)", -20},
        {"a(-1)", -20},
        {"a(nanv)", -10},  // the index level itself is not finite
        {"a(1e19)", -20},
        {"a(-1e19)", -20},
        {"m(3, 0)", -20},
        {"m(0, 4)", -20},
        {"m(0, -1)", -20},
        {"a(1, 2)", -23},
        {"m(1)", -8},
        {"a()", 0},  // an argument of blanks reads as 0
        {"a(1/0)", -2},
        {"a(a(a(0)-10)-10)", 0, fast},
        // Arguments: empty ones, wrong counts, failing built-ins.
        {"atan2(,1)", 0, fast},
        {"atan2(1,)", 0, fast},
        {"atan2( , )", 0, fast},
        {"atan2(1)", -8},
        {"atan2(1,2,3)", -23},
        {"atan2()", -8},
        {"sin()", 0},
        {"sin(1", -23},
        {"sin(1,", -23},
        {"max(1, 2) + min(x, y) + hypot(3, 4) + atan2(y, x)", 0, fast},
        {"sqrt(-1)", -9},
        {"exp(1000)", -10},
        {"exp(1000) > 0", -10},
        {"sqrt(4) + exp(1) + int(-x) + abs(y) + fact(5)", 0, fast},
        {"sin(1/0)", -2},
        // Overflow inside a level passes; at the end of a level it fails.
        {"1e308*10 > 0", 0, fast},
        {"1e308*10", -10},
        {"(1e308*10) > 0", -10},
        {"sin(1e308*10 > 0)", 0, fast},
        {"sin(1e308*10)", -10},
        {"infv", -10},
        {"infv > 0", 0, fast},
        {"-infv < 0", 0, fast},
        {"nanv", -10},
        {"nanv = nanv", 0, fast},
        {"nanv <> nanv", 0, fast},
        {"!nanv + !infv", 0, fast},
        {"a(0) + infv - infv", -10},
        {"10^400", -10},
        {"2^nanv", -10},
        // Comparisons and remainders by whole constants of names' values,
        // which have instructions of their own: zeros keep the dividend's
        // sign, other dividends take fmod's way, the level ends untested.
        {"nanv < x", 0, fast},
        {"y >= nanv", 0, fast},
        {"!(x = 1.5) + (i <> j)", 0, fast},
        {"x * 1e308 * 10 > 0", 0, fast},
        {"y % 2", 0, fast},
        {"(y * 3) % 4", 0, fast},
        {"(y * 3) % -4 + i % 1", 0, fast},
        {"x % 1 + (x * 3) % 2", 0, fast},
        {"(s * 1e12) % 7", 0, fast},
        {"(s * 1e300) % 7", 0},
        {"infv % 3", -10},
        {"(x * nanv) % 3 = 0", -10},
        {"x * nanv % 3 = 0", 0},
        {"(i + j) % 3 = 0", 0, fast},
        {"(x * 1e308 * 10) % 3", -10},
        {"(x * 1e308 * 10) % 2.5", -10},  // a remainder gives up on a dividend that is not finite
        {"(x * nanv) % y", -10},
        {"((x * 1e308 * 10) - 1) % (y + 1)", -10},
        {"x % 0", -2},
        // Division by zero and bad powers.
        {"1/0", -2},
        {"1%0", -2},
        {"0/0", -2},
        {"x/(y+2)", -2},
        {"1/nanv", -10},
        {"0^2", 0, fast},
        {"0^0", -3},
        {"0^-1", -3},
        {"(-8)^(1/3)", -3},
        {"y^0.5", -3},
        {"y^nanv", -3},
        // Empty texts, parentheses and commas.
        {"", 0, fast},
        {"   ", 0, fast},
        {"()", 0, fast},
        {"( ) + 1", 0, fast},
        {"(", -4},
        {")", -4},
        {"(1+2", -4},
        {"1+2)", -4},
        {"(1+2))", -4},
        {"(1,2)", -12},
        {"(1,)", -1},
        {"1,2", -1},
        {",", -1},
        {"x,", -1},
        {"sin(1),2", -1},
        // Nesting at and beyond paren_limit; argument lists are not limited.
        {"((1))", 0, fast, 2},
        {"(((1)))", -5, Path::either, 2},
        {"sin((1))", 0, fast, 2},
        {"sin(((1)))", -5, Path::either, 2},
        {"m((1), ((2)))", -5, Path::either, 2},
        {"sin(sin(sin(1)))", 0, fast, 0},
        {"(1)", -5, Path::either, 0},
        {"1+2", 0, Path::either, -1},
        {nested(32, "1"), 0, fast},
        {nested(33, "x"), 0},  // deeper than the compiled form goes
        {nested(64, "1"), 0},
        {nested(65, "1"), -5},
        // The operand and operator capacity of a level.
        {joined(64, "1", "+"), 0, fast},
        {joined(65, "1", "+"), -7},
        {joined(64, "-x", "*"), 0, fast},
        // Side effects: never through the compiled form.
        {"qf_count(2)", 0, slow},
        {"qf_count(x) * sin(x)", 0, slow},
        {"a(qf_count(2))", 0, slow},
        {"qf_count(1, 2)", -23},
        {"rnd(1)", 0, slow},
        {"sin(rnd(x)) + 1", 0, slow},
        {"rnd(1) + 1/0", -2},
        {"rnd(1) + zzz", -21},
        {"qf_count(1) + 1/0", -2},
    };
    for (const ExpressionCase& c : cases) {
        SCOPED_TRACE("expression: " + c.text);
        context->paren_limit = c.paren_limit;
        bool answered = false;
        EXPECT_EQ(check_expression(context.get(), host_calls, c.text, &answered), c.code);
        if (c.path == fast) { EXPECT_TRUE(answered) << "not answered by the compiled form"; }
        if (c.path == slow) { EXPECT_FALSE(answered) << "answered by the compiled form despite its side effects"; }
    }
}

// The hint of a name is only where it was found last: after names are
// added, removed or change kind, the compiled form must still read the
// right entry, or give up.
TEST(CompiledExpression, NamesAreFoundAfterTheTableChanges) {
    TestContext context;
    long host_calls = 0;
    fill(context, &host_calls);
    add_value(context, "bb", 2.0);
    add_value(context, "bc", 3.0);
    double* bm = add_array(context, "bm", 2);
    ASSERT_NE(bm, nullptr);
    bm[1] = 0.5;
    const std::string text = "bb*10 + BC + bm(1)";
    Compiled compiled;
    ASSERT_EQ(quill::compile_expression(text.c_str(), &compiled.form), CompileResult::compiled);
    Quill_context* q = context.get();

    struct Step {
        const char* what;
        void (*change)(TestContext&);
        intptr_t code;
        double value;
    };
    const Step steps[] = {
        {"first", [](TestContext&) {}, 0, 23.5},
        {"again through the hints", [](TestContext&) {}, 0, 23.5},
        {"a name before them", [](TestContext& c) { add_value(c, "ba", 100.0); }, 0, 23.5},
        {"that name gone", [](TestContext& c) { EXPECT_EQ(Quill_delete_param(c.get(), "ba"), 1); }, 0, 23.5},
        {"bb gone, bc in its place", [](TestContext& c) { EXPECT_EQ(Quill_delete_param(c.get(), "bb"), 1); }, -21,
         0.0},
        {"bb back with another value", [](TestContext& c) { add_value(c, "bb", 5.0); }, 0, 53.5},
        {"bm declared anew",
         [](TestContext& c) {
             EXPECT_EQ(Quill_delete_param(c.get(), "bm"), 1);
             double* storage = add_array(c, "bm", 3);
             ASSERT_NE(storage, nullptr);
             storage[1] = 0.25;
         },
         0, 53.25},
        {"bc an array now",
         [](TestContext& c) {
             EXPECT_EQ(Quill_delete_param(c.get(), "bc"), 1);
             ASSERT_NE(add_array(c, "bc", 2), nullptr);
         },
         -22, 0.0},
        {"bc a constant",
         [](TestContext& c) {
             EXPECT_EQ(Quill_delete_param(c.get(), "bc"), 1);
             EXPECT_EQ(Quill_setconst(c.get(), "bc", 4.0), 1);
         },
         0, 54.25},
        {"many names before them",
         [](TestContext& c) {
             for (const char* name : {"b0", "b1", "b2", "ba_", "bar", "bbq"}) add_value(c, name, -1.0);
         },
         0, 54.25},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(context);
        const Quill_context before = *q;
        double value = 0.0;
        const bool answered = quill::evaluate_compiled(q, *compiled.form, text.c_str(), &value);
        if (answered) {
            const Quill_context after = *q;
            *q = before;
            EXPECT_EQ(quill::evaluate_text(q, text.c_str()), 0);
            EXPECT_TRUE(same_record(*q, after));
        } else {
            EXPECT_TRUE(same_record(*q, before));
        }
        EXPECT_EQ(answered, step.code == 0);
        EXPECT_EQ(quill::evaluate_text(q, text.c_str()), step.code);
        if (answered) { EXPECT_EQ(value, step.value); }
    }
}

// ---- Assignments -------------------------------------------------------------

void expect_same_state(const Quill_context& a, const Quill_context& b) {
    EXPECT_EQ(a.cursor, b.cursor);
    EXPECT_EQ(a.expr_text, b.expr_text);
    EXPECT_EQ(a.paren_depth, b.paren_depth);
    EXPECT_TRUE(same_bits(a.result, b.result)) << a.result << " and " << b.result;
    EXPECT_TRUE(TableRecord(a).comparable() == TableRecord(b).comparable()) << "the tables differ";
}

struct AssignmentCase {
    const char* text;
    intptr_t code;  // what assign gives
    Path path = Path::either;
    intptr_t paren_limit = 64;
};

TEST(CompiledAssignment, DoesWhatAssignDoesOrGivesUpUntouched) {
    const AssignmentCase cases[] = {
        {"x = 3", 0, fast},
        {"x = x + 1", 0, fast},
        {"X=x*y", 0, fast},
        {"s = (s + (i * 7) % 13 + i * 3) % 99991", 0, fast},
        {"a(4) = 5", 0, fast},
        {"a(-0.5) = 5", 0, fast},
        {"a(x) = a(x) * 2", 0, fast},
        {"m(2, 3) = 7", 0, fast},
        {"m(i, j) = m(i, j) * k", 0, fast},
        {" m ( 1 , 2 ) = - 3 ", 0, fast},
        {"m(,1) = 4", 0, fast},
        {"x = y = -2", 0, fast},
        {"x = ", 0, fast},
        {"x = FFh", 0, fast},
        {"x = ABh", 0},
        {"a((1)) = ((2))", 0, fast, 2},
        {"a(((1))) = 2", -5, Path::either, 2},
        {"x = (((2)))", -5, Path::either, 2},
        // Targets that are not there, or of another kind.
        {"newv = 3", 0},
        {"newv = newv + 1", 0},
        {"newv = 1/0", -2},  // created all the same, with 0
        {"a b = 1", 0},
        {"if = 1", -6},
        {"newv(1) = 2", -32},
        {"k = 3", -6},
        {"sin = 1", -6},
        {"qf_count = 1", -6},
        {"x(1) = 2", -32},
        {"x += 1", -32},
        {"x", -32},
        {"1x = 2", -29},
        {"= 2", -29},
        {"a = 5", -22},
        {"a() = 5", 0},
        // Indexes out of range or of the wrong count.
        {"a(5) = 5", -20},
        {"a(-1) = 5", -20},
        {"a(nanv) = 5", -10},
        {"a(x * nanv) = 5", -10},  // the store refuses an index that is not finite
        {"a(x * 1e308 * 10) = 5", -10},
        {"m(1, (x * 1e308) * 1e308) = 5", -10},
        {"m(x * nanv, 1) = a(1)", -10},
        {"a((x * 1e308 * 10) > 1) = 5", -10},
        {"a(1e19) = 5", -20},
        {"m(3, 0) = 1", -20},
        {"m(0, 4) = 1", -20},
        {"a(1, 2) = 5", -23},
        {"m(2) = 7", -8},
        {"m(1, 2, 3) = 7", -23},
        {"a(1)(2) = 3", -32},
        {"a(1/0) = 2", -2},
        {"a(zzz) = 2", -21},
        // Right-hand sides that fail leave the target as it was.
        {"x = sqrt(-1)", -9},
        {"a(1) = 1/0", -2},
        {"m(1, 1) = infv", -10},
        {"x = (1", -4},
        {"x = 1)", -4},
        {"x = 1, 2", -1},
        {"x = zzz", -21},
        // Side effects: never through the compiled form.
        {"x = qf_count(1)", 0, slow},
        {"a(qf_count(1)) = 2", 0, slow},
        {"x = rnd(1)", 0, slow},
        {"a(rnd(1) / 32768) = 1/0", -2},
    };
    for (const AssignmentCase& c : cases) {
        SCOPED_TRACE(std::string("assignment: ") + c.text);
        // Two contexts in the same state: one for the compiled form, one for assign.
        TestContext compiled_side, text_side;
        long compiled_calls = 0, text_calls = 0;
        fill(compiled_side, &compiled_calls);
        fill(text_side, &text_calls);
        compiled_side->paren_limit = text_side->paren_limit = c.paren_limit;

        Quill_srand(seed);
        const intptr_t code = quill::assign(text_side.get(), c.text, 0, nullptr, nullptr, nullptr);
        EXPECT_EQ(code, c.code);
        const int next_draw = quill::next_random();

        Compiled compiled;
        const CompileResult result = quill::compile_assignment(c.text, &compiled.form);
        EXPECT_NE(result, CompileResult::out_of_memory);
        bool performed = false;
        Quill_context* q = compiled_side.get();
        Quill_srand(seed);
        if (result == CompileResult::compiled) {
            const Quill_context before = *q;
            const TableRecord table(*q);
            performed = quill::assign_compiled(q, *compiled.form, c.text);
            EXPECT_EQ(compiled_calls, 0) << "the compiled form called a host function";
            if (performed) {
                EXPECT_EQ(code, 0) << "compiled form succeeded where assign fails";
            } else {
                EXPECT_TRUE(same_record(*q, before)) << "a compiled form that gave up changed the context";
                EXPECT_TRUE(TableRecord(*q) == table) << "a compiled form that gave up changed the table";
            }
        }
        if (!performed) { EXPECT_EQ(quill::assign(q, c.text, 0, nullptr, nullptr, nullptr), code); }
        EXPECT_EQ(quill::next_random(), next_draw) << "the random sequence moved differently";
        expect_same_state(*q, *text_side.get());
        if (c.path == fast) { EXPECT_TRUE(performed) << "not performed by the compiled form"; }
        if (c.path == slow) { EXPECT_FALSE(performed) << "performed by the compiled form despite its side effects"; }
    }
}

// An assignment compiled once writes the right entry however the table
// changes around its target.
TEST(CompiledAssignment, TargetsAreFoundAfterTheTableChanges) {
    TestContext context;
    long host_calls = 0;
    fill(context, &host_calls);
    add_value(context, "bb", 1.0);
    add_value(context, "bc", 10.0);
    const char* text = "bb = bb + bc";
    Compiled compiled;
    ASSERT_EQ(quill::compile_assignment(text, &compiled.form), CompileResult::compiled);
    Quill_context* q = context.get();
    auto value_of = [q](const char* name) { return quill::find_name(q, name)->payload.value; };

    EXPECT_TRUE(quill::assign_compiled(q, *compiled.form, text));
    add_value(context, "ba", 100.0);  // bb and bc move one place on
    EXPECT_TRUE(quill::assign_compiled(q, *compiled.form, text));
    EXPECT_EQ(value_of("bb"), 21.0);
    EXPECT_EQ(value_of("ba"), 100.0);
    EXPECT_EQ(value_of("bc"), 10.0);

    ASSERT_EQ(Quill_delete_param(q, "bb"), 1);  // bc now where bb was found
    const Quill_context before = *q;
    const TableRecord table(*q);
    EXPECT_FALSE(quill::assign_compiled(q, *compiled.form, text));
    EXPECT_TRUE(same_record(*q, before));
    EXPECT_TRUE(TableRecord(*q) == table);
    EXPECT_EQ(quill::assign(q, text, 0, nullptr, nullptr, nullptr), 0);  // creates bb: 0 + bc
    EXPECT_EQ(value_of("bb"), 10.0);

    EXPECT_TRUE(quill::assign_compiled(q, *compiled.form, text));
    EXPECT_EQ(value_of("bb"), 20.0);
    EXPECT_EQ(value_of("bc"), 10.0);

    ASSERT_EQ(Quill_delete_param(q, "bb"), 1);
    ASSERT_EQ(Quill_setconst(q, "bb", 1.0), 1);  // a constant cannot be assigned
    EXPECT_FALSE(quill::assign_compiled(q, *compiled.form, text));
    EXPECT_EQ(quill::assign(q, text, 0, nullptr, nullptr, nullptr), -6);
    EXPECT_EQ(value_of("bb"), 1.0);
}

// A target that the instructions do not read is found with the names they
// read, before them: missing at first, made by assign, moved, removed and
// made a constant, it is written only where assign would write it.
TEST(CompiledAssignment, ATargetOnlyWrittenIsFoundAgainToo) {
    TestContext context;
    long host_calls = 0;
    fill(context, &host_calls);
    add_value(context, "bc", 10.0);
    const char* text = "bt = bc * 2";
    Compiled compiled;
    ASSERT_EQ(quill::compile_assignment(text, &compiled.form), CompileResult::compiled);
    Quill_context* q = context.get();
    auto value_of = [q](const char* name) { return quill::find_name(q, name)->payload.value; };

    const TableRecord empty(*q);
    EXPECT_FALSE(quill::assign_compiled(q, *compiled.form, text));  // bt is not there yet
    EXPECT_TRUE(TableRecord(*q) == empty);
    ASSERT_EQ(quill::assign(q, text, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(value_of("bt"), 20.0);

    add_value(context, "bs", 5.0);  // bt moves one place on
    quill::find_name(q, "bc")->payload.value = 11.0;
    EXPECT_TRUE(quill::assign_compiled(q, *compiled.form, text));
    EXPECT_EQ(value_of("bt"), 22.0);
    EXPECT_EQ(value_of("bs"), 5.0);

    ASSERT_EQ(Quill_delete_param(q, "bt"), 1);
    const Quill_context before = *q;
    const TableRecord table(*q);
    EXPECT_FALSE(quill::assign_compiled(q, *compiled.form, text));
    EXPECT_TRUE(same_record(*q, before));
    EXPECT_TRUE(TableRecord(*q) == table);

    ASSERT_EQ(Quill_setconst(q, "bt", 1.0), 1);
    EXPECT_FALSE(quill::assign_compiled(q, *compiled.form, text));
    EXPECT_EQ(quill::assign(q, text, 0, nullptr, nullptr, nullptr), -6);
    EXPECT_EQ(value_of("bt"), 1.0);
}

}  // namespace

// The remainder by a whole constant takes its quotient from the divisor's
// reciprocal when both fit 32 bits: it must give what the 64-bit division of
// the reader gives, sign of zero included, for exact multiples and their
// neighbours, at both ends of the range and for random operands.
TEST(CompiledRemainder, ByAWholeConstantIsTheReadersRemainder) {
    // 49, 98 and 103: the product with the reciprocal of the first multiple
    // falls just short of 1.
    const double divisors[] = {1, 2, 3, 7, 10, 13, 49, 98, 103, 99991, 65521, 1 << 20, 2147483647.0,
                               2147483646.0, 1073741825.0, 3.0 * 5 * 7 * 11 * 13 * 17 * 19};
    std::vector<double> dividends = {0.0, -0.0, 1, -1, 2147483647.0, -2147483647.0, 2147483646.0, 2147483648.0,
                                     -2147483648.0, 4294967296.0, 9007199254740991.0, 0.5, -2.5};
    std::mt19937_64 random(12345);
    for (int k = 0; k < 20000; ++k) {
        const auto value = static_cast<int64_t>(random() % 4294967295ULL) - 2147483647;
        dividends.push_back(static_cast<double>(value));
    }
    for (double divisor : divisors) {
        for (double b : {divisor, -divisor}) {
            std::vector<double> cases = dividends;
            for (int k = -64; k <= 64; ++k) cases.push_back(k * b);
            for (int64_t m = -3; m <= 3; ++m) {
                const double top = std::trunc(2147483647.0 / std::fabs(b)) * std::fabs(b);
                const double multiple = top * static_cast<double>(m) / 3;
                for (double near : {std::trunc(multiple / b) * b - 1, std::trunc(multiple / b) * b,
                                    std::trunc(multiple / b) * b + 1})
                    cases.push_back(near);
            }
            for (double a : cases) {
                double expected;
                if (!quill::whole_remainder(a, b, expected)) expected = std::fmod(a, b);
                double got = a;
                ASSERT_TRUE(quill::remainder_by_whole(got, b, 1.0 / b));
                ASSERT_EQ(std::signbit(got), std::signbit(expected)) << a << " % " << b;
                ASSERT_EQ(got, expected) << a << " % " << b;
            }
        }
    }
}
