// The load table of built-in names and what Quill_init makes of it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "builtin_table.h"
#include "name_table.h"
#include "quill.h"
#include "test_context.h"

namespace {

using quill_test::TestContext;

struct FunctionName {
    const char* name;
    intptr_t arg_count;
};

// The list holds 50 names with their argument counts. EveryNameSitsInItsLettersRecordOnce counts
// exactly 50 distinct functions, and each listed name must be found, so the list and the table
// name the same functions.
const std::vector<FunctionName> all_functions = {
    {"abs", 1},   {"acos", 1},  {"acosh", 1},   {"asin", 1},    {"asinh", 1}, {"atan", 1},  {"atan2", 2},
    {"atanh", 1}, {"bessel1", 2}, {"bessel2", 2}, {"ceil", 1},  {"cmb", 2},   {"cos", 1},   {"cosh", 1},
    {"dcl", 2},   {"dcu", 2},   {"deg", 1},     {"dfl", 3},     {"dfu", 3},   {"dnl", 1},   {"dnu", 1},
    {"dtl", 2},   {"dtu", 2},   {"exp", 1},     {"fact", 1},    {"floor", 1}, {"frac", 1},  {"gamma", 1},
    {"gcm", 2},   {"grad", 1},  {"hypot", 2},   {"int", 1},     {"lcm", 2},   {"ln", 1},    {"log", 1},
    {"logxy", 2}, {"max", 2},   {"min", 2},     {"not", 1},     {"perm", 2},  {"radd", 1},  {"radg", 1},
    {"rnd", 1},   {"root", 2},  {"sgn", 1},     {"sin", 1},     {"sinh", 1},  {"sqrt", 1},  {"tan", 1},
    {"tanh", 1},
};

struct ConstantName {
    const char* name;
    double value;
};

// The values as the exact doubles they must be.
const std::vector<ConstantName> all_constants = {
    {"pi", 3.141592653589793},
    {"intmax", 4294967295.0},
    {"maxval", 1.7976931348623157e308},
    {"minval", 2.2250738585072014e-308},
    {"yocto", 1e-24},
    {"zepto", 1e-21},
    {"atto", 1e-18},
    {"femto", 1e-15},
    {"pico", 1e-12},
    {"nano", 1e-9},
    {"micro", 1e-6},
    {"milli", 0.001},
    {"centi", 0.01},
    {"deci", 0.1},
    {"deka", 10.0},
    {"hecto", 100.0},
    {"kilo", 1000.0},
    {"mega", 1e6},
    {"giga", 1e9},
    {"tera", 1e12},
    {"peta", 1e15},
    {"exa", 1e18},
    {"zetta", 1e21},
    {"yotta", 1e24},
    {"kibi", 1024.0},
    {"mebi", 1048576.0},
    {"gibi", 1073741824.0},
    {"tebi", 1099511627776.0},
    {"pebi", 1125899906842624.0},
    {"exbi", 1152921504606846976.0},
    {"zebi", 1180591620717411303424.0},
    {"yobi", 1208925819614629174706176.0},
    {"angstrom", 1e-10},
    {"inch", 0.0254},
    {"foot", 0.3048},
    {"yard", 0.9144},
    {"mile", 1609.344},
    {"seamile", 1852.0},
    {"parsec", 3.0856776e16},
    {"are", 100.0},
    {"acre", 4046.86},
    {"squaremile", 2589990.0},
    {"litre", 0.001},
    {"cubicinch", 1.63871e-05},
    {"cubicfoot", 0.0283168},
    {"ukgallon", 4.54596},
    {"usgallon", 3.78543},
    {"carat", 0.0002},
    {"ounce", 0.0283495},
    {"pound", 0.45359237},
    {"ton", 1000.0},
    {"ukton", 1016.0469088},
    {"uston", 907.18474},
};

// A record may hold only names beginning with its own letter, which the lookups below rely on when
// they index by first letter. The set catches a name repeated anywhere, even between a function
// and a constant, and the counts 50 and 53 match the two lists.
TEST(BuiltinTable, EveryNameSitsInItsLettersRecordOnce) {
    std::set<std::string> seen;
    size_t functions = 0;
    size_t constants = 0;
    for (int letter = 0; letter < QUILL_BUCKET_COUNT; ++letter) {
        const quill::LetterLoadRecord& record = quill::builtin_load_table[letter];
        char initial = static_cast<char>('a' + letter);
        for (intptr_t i = 0; i < record.function_count; ++i, ++functions) {
            std::string name = record.functions[i].name;
            EXPECT_EQ(name[0], initial) << name;
            EXPECT_TRUE(seen.insert(name).second) << "twice: " << name;
            EXPECT_NE(record.functions[i].body, nullptr) << name;
        }
        for (intptr_t i = 0; i < record.constant_count; ++i, ++constants) {
            std::string name = record.constants[i].name;
            EXPECT_EQ(name[0], initial) << name;
            EXPECT_TRUE(seen.insert(name).second) << "twice: " << name;
        }
    }
    EXPECT_EQ(functions, 50u);
    EXPECT_EQ(constants, 53u);
}

// The search runs linearly through the first letter's record by exact, case-sensitive name, and
// returns nullptr when the name is absent.
const quill::BuiltinFunction* find_function(const char* name) {
    const quill::LetterLoadRecord& record = quill::builtin_load_table[name[0] - 'a'];
    for (intptr_t i = 0; i < record.function_count; ++i)
        if (std::string(record.functions[i].name) == name) return &record.functions[i];
    return nullptr;
}

const quill::BuiltinConstant* find_constant(const char* name) {
    const quill::LetterLoadRecord& record = quill::builtin_load_table[name[0] - 'a'];
    for (intptr_t i = 0; i < record.constant_count; ++i)
        if (std::string(record.constants[i].name) == name) return &record.constants[i];
    return nullptr;
}

TEST(BuiltinTable, FunctionsTakeTheirArgumentCounts) {
    for (const FunctionName& expected : all_functions) {
        const quill::BuiltinFunction* function = find_function(expected.name);
        ASSERT_NE(function, nullptr) << expected.name;
        EXPECT_EQ(function->arg_count, expected.arg_count) << expected.name;
    }
}

TEST(BuiltinTable, ConstantsHoldTheirExactValues) {
    for (const ConstantName& expected : all_constants) {
        const quill::BuiltinConstant* constant = find_constant(expected.name);
        ASSERT_NE(constant, nullptr) << expected.name;
        // Comparing bits makes a constant that is off by one unit in the last place fail.
        EXPECT_EQ(std::bit_cast<uint64_t>(constant->value), std::bit_cast<uint64_t>(expected.value))
            << expected.name << " = " << constant->value;
    }
    // The binary prefixes are exact powers of two.
    for (const auto& [name, power] : {std::pair{"kibi", 10}, {"mebi", 20}, {"gibi", 30}, {"tebi", 40},
                                      {"pebi", 50}, {"exbi", 60}, {"zebi", 70}, {"yobi", 80}}) {
        const quill::BuiltinConstant* constant = find_constant(name);
        ASSERT_NE(constant, nullptr) << name;
        EXPECT_EQ(constant->value, std::ldexp(1.0, power)) << name;
    }
}

TEST(BuiltinTable, InitLoadsSortedBucketsWithoutJOrQ) {
    TestContext context;
    ASSERT_TRUE(context.ready());
    intptr_t functions = 0;
    intptr_t constants = 0;
    for (int letter = 0; letter < QUILL_BUCKET_COUNT; ++letter) {
        const Quill_bucket& bucket = context->buckets[letter];
        for (intptr_t i = 0; i < bucket.count; ++i) {
            const Quill_entry& entry = bucket.entries[i];
            // Entries must be strictly increasing under compare_keys, so after Quill_init each
            // bucket is sorted and holds no duplicates.
            if (i > 0) {
                EXPECT_LT(quill::compare_keys(bucket.entries[i - 1].name, entry.name), 0) << entry.name;
            }
            // Any entry that is not a function must be a constant. Function entries are marked as
            // not user-made and carry the load table's argument count.
            if (entry.attr == ATTR_FUNCTION) {
                ++functions;
                EXPECT_EQ(entry.payload.function.is_user, 0) << entry.name;
                EXPECT_EQ(entry.payload.function.arg_count, find_function(entry.name)->arg_count);
            } else {
                ++constants;
                EXPECT_EQ(entry.attr, ATTR_CONSTANT) << entry.name;
                EXPECT_EQ(entry.payload.value, find_constant(entry.name)->value) << entry.name;
            }
        }
    }
    EXPECT_EQ(functions, 50);
    EXPECT_EQ(constants, 53);
    // No built-in name starts with j, q, v, w or x, so those buckets stay empty after Quill_init.
    for (char empty : {'j', 'q', 'v', 'w', 'x'}) {
        EXPECT_EQ(context->buckets[empty - 'a'].count, 0) << empty;
    }
}

TEST(BuiltinTable, LimitsAreTheSameInAContextMadeAfterAnotherWasReleased) {
    // A first context is initialised and released before the second is made. The second then shows
    // that the release leaves nothing behind that alters the limits a later Quill_init loads.
    Quill_context first{};
    ASSERT_EQ(Quill_init(&first), 1);
    Quill_term(&first);
    TestContext second;
    ASSERT_TRUE(second.ready());
    // The mixed-case MaxVal finds its entry just as the lowercase minval does.
    Quill_entry* maxval = quill::find_name(second.get(), "MaxVal");
    Quill_entry* minval = quill::find_name(second.get(), "minval");
    ASSERT_NE(maxval, nullptr);
    ASSERT_NE(minval, nullptr);
    EXPECT_EQ(maxval->payload.value, 1.7976931348623157e308);
    EXPECT_EQ(minval->payload.value, 2.2250738585072014e-308);
}

}  // namespace
