// Texts evaluated again and again through Quill, Quill_n, Quill_getargs and
// Quill_get_parenargs run compiled. Each call is made on a context that keeps
// compiled texts and on a twin that reads every text (cache_differential.h),
// with the host changing both tables alike between the calls: the answers
// must be the same in everything a host can see. The fast path must really
// run, stay within its memory and give way quietly when memory runs out.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfenv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cache_differential.h"
#include "evaluation_cases.h"
#include "compiled/cache.h"
#include "memory.h"
#include "table_check.h"

namespace {

using quill_test::CallKind;
using quill_test::compare_call;
using quill_test::TestContext;

double QUILL_CALL twice_host(double* args, intptr_t, intptr_t*, intptr_t user_data) {
    ++*reinterpret_cast<long*>(user_data);
    return args[0] * 2.0;
}

double QUILL_CALL failing_host(double* args, intptr_t, intptr_t* error_word, intptr_t user_data) {
    ++*reinterpret_cast<long*>(user_data);
    if (args[0] < 0) *error_word = -1234;
    return 1.0;
}

// One side of the comparison: a context with the same names as its twin.
struct Side {
    TestContext context;
    long host_calls = 0;

    Side() {
        Quill_context* q = context.get();
        quill_test::add_value(context, "x", 1.25);
        quill_test::add_value(context, "y", 2.5);
        quill_test::add_value(context, "r", 0.75);
        double* a = quill_test::add_array(context, "a", 4);
        for (int i = 0; i < 4; ++i) a[i] = 10.0 + i;
        double* m = quill_test::add_array(context, "m", 3, 4);
        for (int i = 0; i < 12; ++i) m[i] = 100.0 + i;
        Quill_setfunc(q, "hd", 1, twice_host, reinterpret_cast<intptr_t>(&host_calls));
        Quill_setfunc(q, "hf", 1, failing_host, reinterpret_cast<intptr_t>(&host_calls));
        static double memory[3] = {5.0, 6.0, 7.0};
        q->char_memory = memory;
        q->char_memory_count = 3;
    }

    Quill_entry* entry(const char* name) { return quill::find_name(context.get(), name); }
};

// What the host does between calls; each step is applied to both sides.
void change(Side& side, int step) {
    Quill_context* q = side.context.get();
    switch (step) {
    case 1:  // new values
        side.entry("x")->payload.value = -3.5;
        side.entry("y")->payload.value = 0.0;
        side.entry("a")->payload.array.data[1] = 1e308;
        break;
    case 2:  // names in front of every other name of their bucket: remembered places move
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            const char name[] = {letter, '0', 0};
            quill_test::add_value(side.context, name, 4.0);
        }
        break;
    case 3:  // a name deleted, another changes kind
        Quill_delete_param(q, "y");
        Quill_delete_param(q, "a");
        quill_test::add_value(side.context, "a", 9.0);
        break;
    case 4:  // back, in other kinds
        quill_test::add_array(side.context, "y", 2);
        Quill_delete_param(q, "r");
        Quill_setfunc(q, "r", 1, twice_host, reinterpret_cast<intptr_t>(&side.host_calls));
        break;
    case 5:  // tighter nesting, a constant where a variable was, x with a value again
        q->paren_limit = 2;
        Quill_delete_param(q, "y");
        Quill_setconst(q, "y", 0.5);
        side.entry("x")->payload.value = 2.0;
        break;
    default:
        break;
    }
}

struct TextCase {
    CallKind kind;
    const char* text;
    intptr_t count;     // values, for the scanners
    size_t length = 0;  // 0: up to the NUL
};

// Evaluated three times after every step of the host.
const TextCase cases[] = {
    {CallKind::quill, "x+1", 0},
    {CallKind::quill, "2*pi*r*r+0.5*x*y-3.75e-1", 0},
    {CallKind::quill, "sin(x)*cos(y)+sqrt(x*x+y*y)", 0},
    {CallKind::quill, "abs(x-y)/max(x,y)+exp(-x)*ln(y+1)-min(r,2)", 0},
    {CallKind::quill, "(x*x*x-3*x*y+2*y*y)/(1+x*x+y*y)+atan(y/x)*180/pi", 0},
    {CallKind::quill, "a(1)+m(2,3)*a(x)", 0},
    {CallKind::quill, "x/y + y%x", 0},
    {CallKind::quill, "((((x+1))))*(y)", 0},
    {CallKind::quill, " x + 1 ", 0},
    {CallKind::quill, "-x^2+!y", 0},
    {CallKind::quill, "x>=y|x<>1&y=2", 0},
    {CallKind::quill, "hd(x)+1", 0},
    {CallKind::quill, "x+hf(y-3)", 0},
    {CallKind::quill, "rnd(100)+x", 0},
    {CallKind::quill, "1.5e300*x*1e10", 0},
    {CallKind::quill, "1.5e30*x", 0},
    {CallKind::quill, "asin(x)+1", 0},
    {CallKind::quill, "0FFh+101b*2+17o+'A'+x", 0},
    {CallKind::quill, "FFh+x", 0},
    {CallKind::quill, "\xB1+x", 0},
    {CallKind::quill, "r(x)+y(1)", 0},
    {CallKind::quill, "nosuch+1", 0},
    {CallKind::quill, "x y", 0},
    {CallKind::quill, "x+", 0},
    {CallKind::quill, "(x+1", 0},
    {CallKind::quill, "x+1)", 0},
    {CallKind::quill, "x,1", 0},
    // Operations on constants, performed once when compiling: the same bits,
    // and the same failures, as reading performs them every time.
    {CallKind::quill, "10/4*x+2^0.5*3-7%3", 0},
    {CallKind::quill, "1/0+x", 0},
    {CallKind::quill, "x+(0-8)^(1/3)", 0},
    {CallKind::quill, "x+1e200*1e200", 0},
    {CallKind::quill, "x*(1e200*1e200-1e200*1e200)", 0},
    {CallKind::quill, "x+(2<3)+(4&5)+(1<<3)+!0", 0},
    // A name and a constant read by the operator itself, a constant on the
    // left of a sum or product moved right (a NaN constant among them).
    {CallKind::quill, "1+x*2-(y-3)/(x/4)+(x%3)*(0.5*y)+(x<2)", 0},
    {CallKind::quill, "(1e200*1e200-1e200*1e200)+x", 0},
    {CallKind::quill, "-0*x+(0*-x)", 0},
    // Arguments must be finite, each level as reading checks it.
    {CallKind::quill, "sin(1e308*10)+x", 0},
    {CallKind::quill, "sqrt(x*1e308*10)", 0},
    {CallKind::quill, "sin(a(1)*10)+max(x,a(1)*10)", 0},
    {CallKind::quill, "a(1e308*1e10)", 0},
    {CallKind::quill, "a()+x", 0},
    // Built-ins that are a C library routine alone run as calls of the
    // routine: failures, an underflow (ERANGE, which the body clears) and a
    // zero's sign.
    {CallKind::quill, "exp(x-800)+sqrt(-y)", 0},
    {CallKind::quill, "ln(x-x)+1", 0},
    {CallKind::quill, "exp(x*1000)", 0},
    {CallKind::quill, "max(x,y)*min(x,-y)+atan2(y,x)+hypot(x*1e300,1e300)", 0},
    {CallKind::quill, "cos(x)+cos(y)*abs(x-y)", 0},
    {CallKind::getargs, "sin(x), min(x, y), cos(2)", 3},
    {CallKind::quill_n, "x*y+a(2)", 0},
    {CallKind::quill_n, "x+1\0+2", 0, 6},  // the NUL ends what is read
    {CallKind::quill_n, "sqrt(x)/y", 0},
    {CallKind::getargs, "x, y, x*y", 3},
    {CallKind::getargs, "  x ,, 1e300*1e10", 3},
    {CallKind::getargs, "x, y", 3},
    {CallKind::getargs, "x, y, 1, 2", 3},
    {CallKind::getargs, "x, y, ", 3},
    {CallKind::getargs, "(x, y), 1, 2", 3},
    {CallKind::getargs, "x), 1, 2", 3},
    {CallKind::getargs, "hd(x), y, rnd(5)", 3},
    {CallKind::getargs, "m(1,2)", 1},
    {CallKind::getargs, "x : rest", 1},
    {CallKind::parenargs, "(x, y)", 2},
    {CallKind::parenargs, " ( x , ) rest", 2},
    {CallKind::parenargs, "((x), y*2) rest", 2},
    {CallKind::parenargs, "(x)", 2},
    {CallKind::parenargs, "(x, y, 1)", 2},
    {CallKind::parenargs, "(x, (y)", 2},
    {CallKind::parenargs, "((((x))))", 1},
    {CallKind::parenargs, "x, y)", 2},
};

TEST(ExpressionCache, GivesWhatReadingGivesWhileTheHostChangesTheTable) {
    for (const TextCase& c : cases) {
        const std::string text(c.text, c.length != 0 ? c.length : std::strlen(c.text));
        Side cached;
        Side reading;
        for (int step = 0; step <= 5; ++step) {
            change(cached, step);
            change(reading, step);
            for (int repeat = 0; repeat < 3; ++repeat) {
                SCOPED_TRACE(std::string("text \"") + c.text + "\", step " + std::to_string(step) + ", call " +
                             std::to_string(repeat + 1));
                EXPECT_EQ(compare_call(cached.context.get(), reading.context.get(), c.kind, text, c.count), "");
                EXPECT_EQ(cached.host_calls, reading.host_calls);
                EXPECT_EQ(quill_test::table_fault(*cached.context.get()), "");
            }
        }
    }
}

// Texts that the compiled form covers must really be answered by it.
TEST(ExpressionCache, RepeatedTextsRunCompiledFromTheSecondCall) {
    const TextCase covered[] = {
        {CallKind::quill, "2*pi*r*r+0.5*x*y-3.75e-1", 0},
        {CallKind::quill_n, "sin(x)*cos(y)+sqrt(x*x+y*y)", 0},
        {CallKind::getargs, "x, y, x*y", 3},
        {CallKind::parenargs, "(x, y) rest", 2},
    };
    for (const TextCase& c : covered) {
        SCOPED_TRACE(c.text);
        quill::testing::release_thread_cache();  // the texts of the tests before
        Side cached;
        Side reading;
        const long before = quill::testing::cache_answers();
        EXPECT_EQ(compare_call(cached.context.get(), reading.context.get(), c.kind, c.text, c.count), "");
        EXPECT_EQ(quill::testing::cache_answers() - before, 0) << "the first call is read";
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(compare_call(cached.context.get(), reading.context.get(), c.kind, c.text, c.count), "");
        EXPECT_EQ(quill::testing::cache_answers() - before, 3);
    }
}

// Reading a literal through strtod clears errno; the compiled form, which
// converted it long ago, clears it too. Success and failure leave errno as
// reading does.
TEST(ExpressionCache, LeavesErrnoAsReadingDoes) {
    Side cached;
    Side reading;
    const long before = quill::testing::cache_answers();
    // fmod of an infinity sets EDOM although the evaluation succeeds; reading
    // performs it after every call of its level, whatever the order in which
    // the compiled form would.
    for (const char* text : {"1.5e30*x", "x+1", "1e-400+x", "sqrt(x)-2", "1e308*10%2>1", "x*1e308*10%2+sin(x)",
                             "sin(x)+x*1e308*10%2", "2^0.5+x"}) {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(text);
            EXPECT_EQ(compare_call(cached.context.get(), reading.context.get(), CallKind::quill, text, 0, 7, EDOM), "");
        }
    }
    EXPECT_GT(quill::testing::cache_answers() - before, 0);
}

// Evaluates the text in place, at the caller's own address.
double evaluate_at(TestContext& context, const char* text) {
    context.get()->expr_text = text;
    return Quill(context.get()) == 0 ? context.get()->result : -1.0;
}

// One buffer evaluated again (found by its address), a new buffer with the
// same bytes, and new bytes in the buffer that answered last (the address
// alone proves nothing: the bytes are compared).
TEST(ExpressionCache, FindsTextsByAddressAndByBytes) {
    TestContext context;
    quill_test::add_value(context, "x", 2.0);
    char buffer[16] = "x*3+1";
    for (int k = 0; k < 2; ++k) ASSERT_EQ(evaluate_at(context, buffer), 7.0);
    const long before = quill::testing::cache_answers();
    EXPECT_EQ(evaluate_at(context, buffer), 7.0);
    // At a new address a text is read once and noted; from then on the kept
    // form is found by its bytes, not compiled again.
    const std::string copy = buffer;
    const long allocations = quill::testing::allocation_count();
    for (int k = 0; k < 2; ++k) EXPECT_EQ(evaluate_at(context, copy.c_str()), 7.0);
    EXPECT_EQ(quill::testing::cache_answers() - before, 2);
    EXPECT_EQ(quill::testing::allocation_count(), allocations);

    const struct {
        const char* text;
        double value;
    } changed[] = {{"x*3+2", 8.0}, {"x*3", 6.0}, {"x*3+12", 18.0}, {"x*3+1 ", 7.0}, {"x*4+1", 9.0}, {"", 0.0}};
    for (const auto& c : changed) {
        SCOPED_TRACE(c.text);
        std::strcpy(buffer, "x*3+1");
        ASSERT_EQ(evaluate_at(context, buffer), 7.0);
        std::strcpy(buffer, c.text);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(evaluate_at(context, buffer), c.value);
    }
}

// A formula edited in place, in the buffer of a text already kept, runs
// compiled again from its second evaluation; so does a text that gave up
// many times (a host function under its name) once the table has changed
// shape (an array under that name now).
TEST(ExpressionCache, EditedBuffersAndChangedTablesGetTheFastPathBack) {
    TestContext context;
    quill_test::add_value(context, "x", 2.0);
    char buffer[16] = "x*3+1";
    for (int k = 0; k < 3; ++k) ASSERT_EQ(evaluate_at(context, buffer), 7.0);
    std::strcpy(buffer, "x*4+1");
    long before = quill::testing::cache_answers();
    for (int k = 0; k < 3; ++k) ASSERT_EQ(evaluate_at(context, buffer), 9.0);
    EXPECT_EQ(quill::testing::cache_answers() - before, 2);

    double* f = quill_test::add_array(context, "f", 3);
    f[1] = 5.0;
    const char formula[] = "f(1)+x";
    for (int k = 0; k < 3; ++k) ASSERT_EQ(evaluate_at(context, formula), 7.0);
    long calls = 0;
    ASSERT_EQ(Quill_delete_param(context.get(), "f"), 1);
    Quill_setfunc(context.get(), "f", 1, twice_host, reinterpret_cast<intptr_t>(&calls));
    for (int k = 0; k < 20; ++k) ASSERT_EQ(evaluate_at(context, formula), 4.0);
    ASSERT_EQ(calls, 20);
    ASSERT_EQ(Quill_delete_userfunc(context.get(), "f"), 1);
    f = quill_test::add_array(context, "f", 3);
    ASSERT_NE(f, nullptr);
    f[1] = 6.0;
    before = quill::testing::cache_answers();
    for (int k = 0; k < 3; ++k) ASSERT_EQ(evaluate_at(context, formula), 8.0);
    EXPECT_EQ(quill::testing::cache_answers() - before, 3);
}

// Constants rounded when a text was compiled (0.1, 1/3, 2^0.5, 1e23) are
// not used under another rounding mode: the text then gives what reading it
// under the mode in force gives, also after the mode is back.
TEST(ExpressionCache, FollowsTheRoundingModeInForce) {
    const char* texts[] = {"0.7+x", "1/3*x", "0.1*x", "2^0.5+x", "1e23+x", "x*3+1"};
    const int modes[] = {FE_UPWARD, FE_TONEAREST, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST};
    // Also with the largest nesting limit a host can set, which no depth exceeds.
    for (const intptr_t limit : {intptr_t{64}, INTPTR_MAX})
    for (const char* text : texts) {
        quill::testing::release_thread_cache();
        Side cached;
        Side reading;
        cached.context.get()->paren_limit = limit;
        reading.context.get()->paren_limit = limit;
        for (int mode : modes) {
            std::fesetround(mode);
            for (int k = 0; k < 3; ++k) {
                SCOPED_TRACE(std::string(text) + ", mode " + std::to_string(mode));
                EXPECT_EQ(compare_call(cached.context.get(), reading.context.get(), CallKind::quill, text, 0), "");
            }
        }
        Quill_fpreset();
        EXPECT_EQ(compare_call(cached.context.get(), reading.context.get(), CallKind::quill, text, 0), "");
    }
    std::fesetround(FE_TONEAREST);
}

// A counted text of no bytes may be at a null address; once the thread keeps
// texts it must still be read as the empty text, not compared with them.
TEST(ExpressionCache, AnEmptyCountedTextAtNullIsTheEmptyText) {
    TestContext context;
    for (int k = 0; k < 3; ++k) context.eval("1+2");
    for (int k = 0; k < 3; ++k) {
        context.get()->result = 5.0;
        EXPECT_EQ(Quill_n(context.get(), nullptr, 0), 0);
        EXPECT_EQ(context.get()->result, 0.0);
    }
}

// Out of contract, but the library must still not read outside the
// caller's text: a host function that evaluates another text in the very
// context it is called from moves the cursor into that text.
double QUILL_CALL evaluate_inside(double* args, intptr_t, intptr_t*, intptr_t user_data) {
    auto* context = reinterpret_cast<Quill_context*>(user_data);
    context->expr_text = "1+2+3+4+5+6+7+8+9+10+11+12+13+14+15+16+17+18+19+20";
    Quill(context);
    return args[0];
}

TEST(ExpressionCache, AHostFunctionEvaluatingInItsCallersContextReadsNothingOutside) {
    TestContext context;
    Quill_setfunc(context.get(), "g", 1, evaluate_inside, reinterpret_cast<intptr_t>(context.get()));
    for (int k = 0; k < 3; ++k) {
        // A block of its own, exactly the text's size: the sanitizer builds
        // see any byte read past it.
        auto* text = static_cast<char*>(std::malloc(5));
        std::memcpy(text, "g(1)", 5);
        context.get()->expr_text = text;
        Quill(context.get());
        std::free(text);
    }
}

TEST(ExpressionCache, WarmCallsAllocateNothingAndMemoryStaysBounded) {
    quill::testing::release_thread_cache();
    TestContext context;
    quill_test::add_value(context, "x", 2.0);
    context.eval("x*3+1");
    context.eval("x*3+1");
    const long before = quill::testing::allocation_count();
    for (int k = 0; k < 100; ++k) ASSERT_EQ(context.eval("x*3+1").value, 7.0);
    EXPECT_EQ(quill::testing::allocation_count(), before);

    // A thousand texts, each seen twice: what is kept stays within the budget.
    const long live = quill::testing::live_allocations();
    for (int k = 0; k < 1000; ++k) {
        const std::string text = "x*" + std::to_string(k) + "+sin(x)/(1+x*x)-cos(x*" + std::to_string(k) + ")";
        context.eval(text);
        ASSERT_EQ(context.eval(text).code, 0);
    }
    EXPECT_LE(quill::testing::live_allocations() - live, 64);
    quill::testing::release_thread_cache();
}

// The thread keeps its compiled texts past the contexts that made them; the
// testing seam releases them, and a thread that ends releases its own (the
// leak checker of the sanitizer builds sees any it forgets).
TEST(ExpressionCache, CompiledTextsBelongToTheThread) {
    quill::testing::release_thread_cache();
    quill::testing::reset_allocation_counters();
    {
        TestContext context;
        for (int k = 0; k < 3; ++k) context.eval("1+2*3");
        char text[] = "1, 2";
        double values[2];
        char* p = text;
        Quill_getargs(context.get(), &p, values, 2);
        p = text;
        Quill_getargs(context.get(), &p, values, 2);
    }
    EXPECT_GT(quill::testing::live_allocations(), 0);
    quill::testing::release_thread_cache();
    EXPECT_EQ(quill::testing::live_allocations(), 0);

    std::thread worker([] {
        Quill_context context{};
        Quill_init(&context);
        for (int k = 0; k < 3; ++k) {
            context.expr_text = "1+2*3";
            Quill(&context);
        }
        Quill_term(&context);
    });
    worker.join();
}

// When compiling cannot get its memory, the text is read and nothing is kept.
TEST(ExpressionCache, AFailedAllocationOnlyMeansReading) {
    // 1: the thread's cache itself, 2: the text's copy, 3: its compiled form.
    for (long failing = 1; failing <= 3; ++failing) {
        quill::testing::release_thread_cache();
        TestContext context;
        quill_test::add_value(context, "x", 2.0);
        context.eval("x*3+1");
        const long live = quill::testing::live_allocations();
        const long before = quill::testing::cache_answers();
        quill::testing::fail_allocations_from(failing);
        const quill_test::Evaluation second = context.eval("x*3+1");
        quill::testing::fail_allocations_from(0);
        EXPECT_EQ(second.code, 0);
        EXPECT_EQ(second.value, 7.0);
        EXPECT_EQ(quill::testing::cache_answers(), before);
        if (failing < 3) {
            EXPECT_LE(quill::testing::live_allocations() - live, 1) << failing;
        }
        quill::testing::release_thread_cache();
    }
}

// Contexts of one thread share its compiled texts, each with its own table:
// a name another context had, or has elsewhere in its table, is looked up
// again, and one it lacks leaves the text to the reader.
TEST(ExpressionCache, ContextsOfOneThreadShareCompiledTexts) {
    TestContext first;
    TestContext second;
    TestContext third;
    quill_test::add_value(first, "k", 1.0);
    quill_test::add_value(second, "a", 5.0);
    quill_test::add_value(second, "b", 6.0);
    quill_test::add_value(second, "k", 10.0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(first.eval("k+1").value, 2.0);
        EXPECT_EQ(second.eval("k+1").value, 11.0);
        EXPECT_EQ(third.eval("k+1").code, QUILL_UNKNOWN_NAME);
    }
}

// A compiled text keeps the entries it found while no table changes shape:
// a name removed from the bucket of another name moves that one.
TEST(ExpressionCache, ANameRemovedMovesTheOthersOfItsBucket) {
    TestContext context;
    quill_test::add_value(context, "aa", 5.0);
    quill_test::add_value(context, "ab", 1.0);
    quill_test::add_value(context, "zz", 2.0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(context.eval("ab+zz").value, 3.0);
    ASSERT_EQ(Quill_delete_param(context.get(), "aa"), 1);
    ASSERT_EQ(Quill_substitution(context.get(), "ab=7", 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(context.eval("ab+zz").value, 9.0);
}

// A compiled text keeps the entries it found while no table changes, but a
// host may also move a context and put another one in its place without
// calling the library: the new table is looked up.
TEST(ExpressionCache, AnotherContextInTheSamePlaceIsLookedUpAgain) {
    TestContext first;
    TestContext second;
    quill_test::add_value(first, "x", 1.0);
    quill_test::add_value(second, "x", 2.0);
    Quill_context place;
    std::memcpy(&place, first.get(), sizeof place);
    for (int k = 0; k < 3; ++k) {
        place.expr_text = "x*3";
        ASSERT_EQ(Quill(&place), 0);
        EXPECT_EQ(place.result, 3.0);
    }
    std::memcpy(&place, second.get(), sizeof place);
    place.expr_text = "x*3";
    ASSERT_EQ(Quill(&place), 0);
    EXPECT_EQ(place.result, 6.0);
}

// Each thread with a context of its own, all evaluating the same texts.
TEST(ExpressionCache, ContextsOnSeveralThreadsKeepTheirOwn) {
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            Quill_context context{};
            Quill_init(&context);
            Quill_setconst(&context, "t", t);
            for (int k = 0; k < 2000; ++k) {
                context.expr_text = "t*10+1";
                if (Quill(&context) != 0 || context.result != t * 10 + 1) ++wrong[t];
            }
            Quill_term(&context);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
