// The host's side of the variables: name test, search, enumeration, creation,
// deletion, the temporary mark and sharing a table between two contexts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "huge_allocations.h"
#include "memory.h"
#include "name_table.h"
#include "quill.h"
#include "allocation_sweep.h"
#include "test_context.h"
#include "variable_helpers.h"
#include "variables.h"

namespace {

using quill_sweep::fail_each_allocation;
using quill_test::new_array;
using quill_test::new_scalar;
using quill_test::TableSnapshot;
using quill_test::TestContext;
using quill_test::variable_names;
using quill_test::varinfo;

class Variables : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.ready());
        quill_test::ensure_builtin_names(context.get());
    }
    void TearDown() override { quill::testing::reset_allocation_counters(); }

    Quill_context* ctx() { return context.get(); }

    TestContext context;
};

double QUILL_CALL host_zero(double*, intptr_t, intptr_t*, intptr_t) { return 0.0; }

// Each case states the expected answer: -1 where the name is a built-in (sin, pi, if), starts with
// a digit, differs only in case from the existing abc, matches the reserved "print" in any case,
// looks like a hex literal while reject_hex_names is set (ffh, but not fgh), holds a dot, or is 34
// characters long. 0 is the answer for a free name of up to 33 characters.
TEST_F(Variables, CheckParamnameAppliesTheNewNameRules) {
    ASSERT_EQ(new_scalar(ctx(), "abc"), 1);
    const char* reserved[] = {"print"};
    context->reserved_names = reserved;
    context->reserved_count = 1;
    context->reject_hex_names = 1;
    struct Case {
        const char* name;
        intptr_t expected;
    };
    const Case cases[] = {
        {"sin", -1}, {"pi", -1},  {"if", -1},    {"9a", -1},  {"ABC", -1},  {"Print", -1},
        {"ffh", -1}, {"a.b", -1}, {"abd", 0},    {"x_1", 0},  {"fgh", 0},
        {"abcdefghijklmnopqrstuvwxyzabcdefg", 0}, {"abcdefghijklmnopqrstuvwxyzabcdefgh", -1},
    };
    // The snapshot taken around the loop shows that checking a name never adds or alters an entry
    // of the table.
    TableSnapshot before(*ctx());
    for (const Case& c : cases) EXPECT_EQ(Quill_check_paramname(ctx(), c.name), c.expected) << c.name;
    EXPECT_TRUE(TableSnapshot(*ctx()) == before);
}

TEST_F(Variables, SearchFillsTheRecordOnlyForVariables) {
    ASSERT_EQ(new_scalar(ctx(), "x", 1), 1);
    ASSERT_EQ(new_array(ctx(), "vec", 4), 1);
    ASSERT_EQ(new_array(ctx(), "Mat", 3, 5), 1);
    ASSERT_EQ(Quill_setconst(ctx(), "hostc", 1.0), 1);
    ASSERT_EQ(Quill_setfunc(ctx(), "hostf", 0, host_zero, 0), 1);

    Quill_varinfo info;
    // Constants, functions, unknown names and malformed names all answer 0. The record is filled
    // with 0x5A bytes first, and var_kind must still hold that pattern afterwards, so a miss
    // leaves the record unwritten.
    for (const char* missing : {"pi", "sin", "hostc", "hostf", "nothing", "9x", "", "x(", "xx"}) {
        std::memset(&info, 0x5A, sizeof info);
        EXPECT_EQ(Quill_search_param(ctx(), missing, &info), 0) << missing;
        EXPECT_EQ(info.var_kind, static_cast<intptr_t>(0x5A5A5A5A5A5A5A5Aull)) << "record touched: " << missing;
    }

    // The lookup ignores case, but name reports the spelling stored at creation. A scalar reports
    // 1 by 1 here, and its values point at payload.value inside the entry, not at separate
    // storage.
    ASSERT_EQ(Quill_search_param(ctx(), "X", &info), 1);
    EXPECT_STREQ(info.name, "x");
    EXPECT_EQ(info.var_kind, 0);
    EXPECT_EQ(info.dim1, 1);
    EXPECT_EQ(info.dim2, 1);
    EXPECT_EQ(info.is_temp, 1);
    EXPECT_EQ(info.values, &quill::find_name(ctx(), "x")->payload.value);

    ASSERT_EQ(Quill_search_param(ctx(), "VEC", &info), 1);
    EXPECT_STREQ(info.name, "vec");
    EXPECT_EQ(info.var_kind, 1);
    EXPECT_EQ(info.dim1, 4);
    EXPECT_EQ(info.dim2, 1);
    EXPECT_EQ(info.is_temp, 0);

    // A 3 by 5 matrix holds 15 values, and all of them are zero after creation.
    ASSERT_EQ(Quill_search_param(ctx(), "mat", &info), 1);
    EXPECT_STREQ(info.name, "Mat");
    EXPECT_EQ(info.var_kind, 2);
    EXPECT_EQ(info.dim1, 3);
    EXPECT_EQ(info.dim2, 5);
    for (int k = 0; k < 15; ++k) EXPECT_EQ(info.values[k], 0.0);
}

// Collects a copy of every record the enumeration hands over, and chooses which call answers
// something other than 1.
struct Seen {
    std::vector<Quill_varinfo> records;
    intptr_t answer_at_call = 0;  // 1-based call that answers `answer`; 0 never
    intptr_t answer = 1;
};

// Copies the record, because the test inspects all of the records after the enumeration has
// returned. It answers `answer` only on the chosen call, and 1, which continues the enumeration,
// on every other call.
intptr_t QUILL_CALL record_variable(Quill_varinfo* info, void* data) {
    auto* seen = static_cast<Seen*>(data);
    seen->records.push_back(*info);
    if (static_cast<intptr_t>(seen->records.size()) == seen->answer_at_call) return seen->answer;
    return 1;
}

// Names keep their stored spelling but sort by their folded form. The constant aconst and the
// function bfunc never appear in the list.
TEST_F(Variables, EnumerationIsInAscendingFoldedNameOrderAndSkipsFunctionsAndConstants) {
    for (const char* name : {"b1", "A2", "a_1", "aa", "zz", "Ab"}) ASSERT_EQ(new_scalar(ctx(), name), 1);
    ASSERT_EQ(Quill_setconst(ctx(), "aconst", 1.0), 1);
    ASSERT_EQ(Quill_setfunc(ctx(), "bfunc", 0, host_zero, 0), 1);
    // The digit sorts before the underscore, the underscore before letters.
    EXPECT_EQ(variable_names(ctx()), (std::vector<std::string>{"A2", "a_1", "aa", "Ab", "b1", "zz"}));
}

// Unlike search, which reports a scalar as 1 by 1, the enumeration reports it with both dimensions
// 0. The matrix m comes first because of the name order.
TEST_F(Variables, EnumerationReportsScalarsWithoutDimensions) {
    ASSERT_EQ(new_scalar(ctx(), "s", 1), 1);
    ASSERT_EQ(new_array(ctx(), "m", 2, 3), 1);
    Seen seen;
    EXPECT_EQ(Quill_enumerate_param(ctx(), record_variable, &seen), 1);
    ASSERT_EQ(seen.records.size(), 2u);
    const Quill_varinfo& m = seen.records[0];
    EXPECT_STREQ(m.name, "m");
    EXPECT_EQ(m.var_kind, 2);
    EXPECT_EQ(m.dim1, 2);
    EXPECT_EQ(m.dim2, 3);
    EXPECT_EQ(m.is_temp, 0);
    const Quill_varinfo& s = seen.records[1];
    EXPECT_STREQ(s.name, "s");
    EXPECT_EQ(s.var_kind, 0);
    EXPECT_EQ(s.dim1, 0);
    EXPECT_EQ(s.dim2, 0);
    EXPECT_EQ(s.is_temp, 1);
}

// The enumeration returns the callback's answer as it is: 0 at the second call, -900 at the first,
// and 2 at the third, even though the third is the last variable. The number of records shows that
// no further call was made.
TEST_F(Variables, EnumerationStopsAtTheFirstAnswerOtherThanOne) {
    for (const char* name : {"a", "b", "c"}) ASSERT_EQ(new_scalar(ctx(), name), 1);
    struct Case {
        intptr_t answer;
        intptr_t at_call;
    };
    for (Case c : {Case{0, 2}, Case{-900, 1}, Case{2, 3}}) {
        Seen seen;
        seen.answer = c.answer;
        seen.answer_at_call = c.at_call;
        EXPECT_EQ(Quill_enumerate_param(ctx(), record_variable, &seen), c.answer);
        EXPECT_EQ(static_cast<intptr_t>(seen.records.size()), c.at_call);
    }
}

// The built-in names exist, but none of them is a variable, so the callback is never called and
// the result is 1.
TEST_F(Variables, EnumerationOfATableWithoutVariablesMakesNoCall) {
    Seen seen;
    EXPECT_EQ(Quill_enumerate_param(ctx(), record_variable, &seen), 1);
    EXPECT_TRUE(seen.records.empty());
}

// A scalar counts as one element, because the enumeration reports its dimensions as 0 by 0. Writes
// 1, 2, 3 and so on into the variable's live storage.
intptr_t QUILL_CALL fill_with_index(Quill_varinfo* info, void*) {
    intptr_t count = info->var_kind == 0 ? 1 : info->dim1 * info->dim2;
    for (intptr_t k = 0; k < count; ++k) info->values[k] = static_cast<double>(k + 1);
    return 1;
}

// For the 2 by 3 matrix, element 5 receives 6.0. The scalar receives 1.0, which shows that values
// point at the table's own storage.
TEST_F(Variables, TheCallbackMayWriteThroughValues) {
    ASSERT_EQ(new_scalar(ctx(), "s"), 1);
    ASSERT_EQ(new_array(ctx(), "m", 2, 3), 1);
    EXPECT_EQ(Quill_enumerate_param(ctx(), fill_with_index, nullptr), 1);
    EXPECT_EQ(quill::find_name(ctx(), "s")->payload.value, 1.0);
    EXPECT_EQ(quill::find_name(ctx(), "m")->payload.array.data[5], 6.0);
}

// The storage of an array is allocated apart from its entry, so its address survives the moves of
// the bucket's entry array. Names a0 to a39 share bucket a with arr, and half of them are deleted
// again.
TEST_F(Variables, ArrayStorageStaysInPlaceWhileNamesComeAndGo) {
    ASSERT_EQ(new_array(ctx(), "arr", 3), 1);
    Quill_varinfo info;
    ASSERT_EQ(Quill_search_param(ctx(), "arr", &info), 1);
    double* storage = info.values;
    storage[2] = 7.5;
    // Enough names in the same bucket to move its entry array many times.
    for (int k = 0; k < 40; ++k) ASSERT_EQ(new_scalar(ctx(), ("a" + std::to_string(k)).c_str()), 1);
    for (int k = 0; k < 40; k += 2) ASSERT_EQ(Quill_delete_param(ctx(), ("a" + std::to_string(k)).c_str()), 1);
    ASSERT_EQ(Quill_delete_tempparam(ctx()), 1);
    ASSERT_EQ(Quill_search_param(ctx(), "arr", &info), 1);
    EXPECT_EQ(info.values, storage);
    EXPECT_EQ(storage[2], 7.5);
}

// A scalar's value lives in the entry itself, so its pointer is only good while the names in the
// bucket stay unchanged.
TEST_F(Variables, ScalarValuesPointIntoTheEntryUntilTheNextChangeOfNames) {
    ASSERT_EQ(new_scalar(ctx(), "x"), 1);
    Quill_varinfo info;
    ASSERT_EQ(Quill_search_param(ctx(), "x", &info), 1);
    *info.values = 5.0;
    // Calls that add or remove no name leave the pointer valid.
    Quill_varinfo again;
    EXPECT_EQ(Quill_search_param(ctx(), "x", &again), 1);
    // Setting the mark answers the previous mark, 0 here, and it neither adds nor removes a name.
    EXPECT_EQ(Quill_set_tempflag(ctx(), "x", 1), 0);
    EXPECT_EQ(Quill_check_paramname(ctx(), "xy"), 0);
    EXPECT_EQ(Quill_enumerate_param(ctx(), fill_with_index, nullptr), 1);
    EXPECT_EQ(again.values, info.values);
    // The enumeration with fill_with_index wrote 1.0 through the same slot. The evaluator then
    // reads that slot, as the next line shows.
    EXPECT_EQ(*info.values, 1.0);
    EXPECT_EQ(context.eval("x").value, 1.0);
    *info.values = 5.0;
    EXPECT_EQ(context.eval("x").value, 5.0);
    // A new name in the bucket moves the entries: search again for the pointer.
    ASSERT_EQ(new_scalar(ctx(), "xa"), 1);
    ASSERT_EQ(Quill_search_param(ctx(), "x", &again), 1);
    EXPECT_EQ(*again.values, 5.0);
}

// An expected value of 1 means the variable was created, -1 means the arguments were refused, and
// 0 means the storage could not be sized or allocated. stored_dim1 and stored_dim2 are only
// checked on success.
TEST_F(Variables, NewParamKindsAndDimensions) {
    struct Case {
        const char* name;
        intptr_t kind, dim1, dim2;
        intptr_t expected;
        intptr_t stored_dim1, stored_dim2;  // as Quill_search_param reports them
    };
    const intptr_t huge = INTPTR_MAX;
    const Case cases[] = {
        {"s", 0, -5, -5, 1, 1, 1},        // a scalar ignores the dimensions
        {"v", 1, 5, 7, 1, 5, 1},          // the second dimension of a vector is 1
        {"v0", 1, 1, 0, 1, 1, 1},
        {"m", 2, 3, 4, 1, 3, 4},
        {"m1", 2, 1, 1, 1, 1, 1},
        {"e1", 2, 3, 0, -1, 0, 0},        // no elements
        {"e2", 1, 0, 9, -1, 0, 0},
        {"e3", 2, 0, 0, -1, 0, 0},
        {"n1", 1, -1, 1, -1, 0, 0},       // negative dimensions are refused
        {"n2", 2, -2, -3, -1, 0, 0},      // even when their product is positive
        {"n3", 2, 4, -1, -1, 0, 0},
        {"n4", 1, INTPTR_MIN, 1, -1, 0, 0},
        {"k3", 3, 1, 1, -1, 0, 0},        // unknown kinds
        {"km", -1, 1, 1, -1, 0, 0},
        {"h1", 1, huge, 1, 0, 0, 0},      // more bytes than the address space
        {"h2", 2, huge, huge, 0, 0, 0},   // the product overflows
        {"h3", 2, huge / 2 + 1, 2, 0, 0, 0},
        {"h4", 2, 65536, 65536, 0, 0, 0},  // overflows 32 bits (checked on 32-bit builds only)
    };
    for (const Case& c : cases) {
        // On a 64-bit build, 65536 × 65536 doubles is 32 GiB, which the heap may grant, so the
        // case runs on 32-bit builds only.
        if (std::string(c.name) == "h4" && sizeof(void*) == 8) continue;  // 32 GiB might be granted
        Quill_varinfo info = varinfo(c.name, c.kind, c.dim1, c.dim2);
        TableSnapshot before(*ctx());
        // On failure, the live allocation count must return to this value, which shows that a
        // refused or failed creation keeps nothing.
        long live = quill::testing::live_allocations();
        EXPECT_EQ(Quill_new_param(ctx(), &info), c.expected) << c.name;
        Quill_varinfo found;
        if (c.expected == 1) {
            ASSERT_EQ(Quill_search_param(ctx(), c.name, &found), 1) << c.name;
            EXPECT_EQ(found.var_kind, c.kind) << c.name;
            EXPECT_EQ(found.dim1, c.stored_dim1) << c.name;
            EXPECT_EQ(found.dim2, c.stored_dim2) << c.name;
            EXPECT_EQ(found.is_temp, 0) << c.name;
            // A scalar has one value whatever dimensions it was given. Arrays have dim1 × dim2
            // values, for example 3 × 4 = 12 for m.
            intptr_t count = c.kind == 0 ? 1 : found.dim1 * found.dim2;
            for (intptr_t k = 0; k < count; ++k) EXPECT_EQ(found.values[k], 0.0) << c.name;
        } else {
            EXPECT_EQ(Quill_search_param(ctx(), c.name, &found), 0) << c.name;
            EXPECT_TRUE(TableSnapshot(*ctx()) == before) << c.name;
            EXPECT_EQ(quill::testing::live_allocations(), live) << c.name;
        }
    }
}

// 2^59 elements of 8 bytes make 2^62 bytes. The multiplication does not overflow a 64-bit size_t,
// so the failure must come from the allocation itself, and the answer is 0, not -1.
TEST_F(Variables, NewParamOnlyAllocatableOn64Bit) {
    if (sizeof(void*) != 8) GTEST_SKIP() << "the byte count does not fit 32 bits";
    // 2^59 elements: the byte count fits a size_t, the heap cannot give it.
    Quill_varinfo info = varinfo("big", 1, static_cast<intptr_t>(uint64_t{1} << 59));
    long live = quill::testing::live_allocations();
    EXPECT_EQ(Quill_new_param(ctx(), &info), 0);
    EXPECT_EQ(quill::testing::live_allocations(), live);
    EXPECT_EQ(quill::find_name(ctx(), "big"), nullptr);
}

TEST_F(Variables, NewParamRefusesNamesAndMarksTemporaries) {
    ASSERT_EQ(new_scalar(ctx(), "taken"), 1);
    // TAKEN clashes with taken in another case; the other names are built-ins or are malformed.
    for (const char* name : {"TAKEN", "sin", "pi", "if", "_a", "a b", "", "a-b"})
        EXPECT_EQ(new_array(ctx(), name, 2), -1) << name;

    // A name that fills the whole field, with no NUL, is refused.
    Quill_varinfo unterminated = varinfo("", 0);
    // The name field is filled with 'a' to its end, with no terminating NUL.
    std::memset(unterminated.name, 'a', sizeof unterminated.name);
    EXPECT_EQ(Quill_new_param(ctx(), &unterminated), -1);

    // The mark 7 comes back as is_temp 1. The library allocates its own storage and ignores the
    // values pointer it is given.
    Quill_varinfo temp = varinfo("t", 2, 2, 2, 7);
    temp.values = reinterpret_cast<double*>(16);  // ignored
    ASSERT_EQ(Quill_new_param(ctx(), &temp), 1);
    Quill_varinfo found;
    ASSERT_EQ(Quill_search_param(ctx(), "t", &found), 1);
    EXPECT_EQ(found.is_temp, 1);
    EXPECT_NE(found.values, temp.values);
}

// The flag chooses ATTR_TEMP. Fresh clashes with fresh ignoring case, a.b holds a dot, and the
// last name has 42 characters: all three answer -1.
TEST_F(Variables, CreateScalarIsNewParamOfAScalar) {
    EXPECT_EQ(quill::create_scalar(ctx(), "fresh", 0), 1);
    EXPECT_EQ(quill::create_scalar(ctx(), "temp", 1), 1);
    EXPECT_EQ(quill::create_scalar(ctx(), "Fresh", 0), -1);
    EXPECT_EQ(quill::create_scalar(ctx(), "a.b", 0), -1);
    EXPECT_EQ(quill::create_scalar(ctx(), "abcdefghijklmnopqrstuvwxyzabcdefghijklmnop", 0), -1);
    const Quill_entry* fresh = quill::find_name(ctx(), "fresh");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->attr, ATTR_SCALAR);
    EXPECT_EQ(fresh->payload.value, 0.0);
    EXPECT_EQ(quill::find_name(ctx(), "temp")->attr, ATTR_SCALAR | ATTR_TEMP);
}

// Every name that is not a variable answers -1, and the snapshot shows that none of these attempts
// changed anything. Deleting the same variable twice answers -1 the second time.
TEST_F(Variables, DeleteParamRemovesVariablesOnly) {
    ASSERT_EQ(new_scalar(ctx(), "x"), 1);
    ASSERT_EQ(Quill_setconst(ctx(), "hostc", 1.0), 1);
    ASSERT_EQ(Quill_setfunc(ctx(), "hostf", 0, host_zero, 0), 1);
    TableSnapshot before(*ctx());
    for (const char* refused : {"pi", "sin", "hostc", "hostf", "nothing", "9x", "", "xx"})
        EXPECT_EQ(Quill_delete_param(ctx(), refused), -1) << refused;
    EXPECT_TRUE(TableSnapshot(*ctx()) == before);

    EXPECT_EQ(Quill_delete_param(ctx(), "X"), 1);
    EXPECT_EQ(quill::find_name(ctx(), "x"), nullptr);
    EXPECT_EQ(Quill_delete_param(ctx(), "x"), -1);
}

// Buckets are indexed by the letter minus 'a'. Bucket j starts empty, so the new matrix costs two
// allocations.
TEST_F(Variables, DeletingTheOnlyEntryEmptiesTheBucketAndFreesAnArray) {
    ASSERT_EQ(context->buckets['j' - 'a'].count, 0);
    long live = quill::testing::live_allocations();
    ASSERT_EQ(new_array(ctx(), "jx", 3, 3), 1);
    // Both allocations go with the deletion: the bucket's entries become null with count 0, and
    // the live count returns to its starting value.
    EXPECT_EQ(quill::testing::live_allocations(), live + 2);  // storage and bucket array
    EXPECT_EQ(Quill_delete_param(ctx(), "jx"), 1);
    EXPECT_EQ(context->buckets['j' - 'a'].entries, nullptr);
    EXPECT_EQ(context->buckets['j' - 'a'].count, 0);
    EXPECT_EQ(quill::testing::live_allocations(), live);
}

// Variables spread over several buckets, temporary and not, between host names.
void fill_mixed(Quill_context* context) {
    // The temporaries are atemp, carr, qonly and ztemp. Bucket q holds only qonly, while buckets
    // a, c and z each mix a kept variable, a temporary and a host name.
    ASSERT_EQ(new_scalar(context, "apple"), 1);
    ASSERT_EQ(new_scalar(context, "atemp", 1), 1);
    ASSERT_EQ(new_array(context, "carr", 4, 0, 1), 1);
    ASSERT_EQ(new_array(context, "cmat", 2, 2), 1);
    ASSERT_EQ(new_scalar(context, "qonly", 1), 1);
    ASSERT_EQ(new_scalar(context, "zz"), 1);
    ASSERT_EQ(new_array(context, "ztemp", 2, 2, 1), 1);
    ASSERT_EQ(Quill_setconst(context, "ahost", 2.0), 1);
    ASSERT_EQ(Quill_setconst(context, "chost", 3.0), 1);
    ASSERT_EQ(Quill_setfunc(context, "zfunc", 1, host_zero, 0), 1);
}

// Constants and functions survive, while every variable, temporary or not, goes.
TEST_F(Variables, DeleteParamAllKeepsEveryFunctionAndConstant) {
    fill_mixed(ctx());
    long live = quill::testing::live_allocations();
    EXPECT_EQ(Quill_delete_param_all(ctx()), 1);
    EXPECT_TRUE(variable_names(ctx()).empty());
    for (const char* kept : {"sin", "pi", "ahost", "chost", "zfunc"})
        EXPECT_NE(quill::find_name(ctx(), kept), nullptr) << kept;
    EXPECT_EQ(context->buckets['q' - 'a'].entries, nullptr);
    // The storage of three arrays went, and bucket q is empty now.
    EXPECT_EQ(quill::testing::live_allocations(), live - 3 - 1);
    // A second run finds nothing to delete and still answers 1.
    EXPECT_EQ(Quill_delete_param_all(ctx()), 1);  // nothing left to delete
}

// Only the four temporaries go. The loop then checks that every bucket stays strictly ascending
// under compare_keys after the removal.
TEST_F(Variables, DeleteTempparamRemovesExactlyTheTemporaries) {
    fill_mixed(ctx());
    EXPECT_EQ(Quill_delete_tempparam(ctx()), 1);
    EXPECT_EQ(variable_names(ctx()), (std::vector<std::string>{"apple", "cmat", "zz"}));
    for (const char* kept : {"sin", "pi", "ahost", "zfunc"}) EXPECT_NE(quill::find_name(ctx(), kept), nullptr) << kept;
    for (const Quill_bucket& bucket : context->buckets)
        for (intptr_t i = 1; i < bucket.count; ++i)
            EXPECT_LT(quill::compare_keys(bucket.entries[i - 1].name, bucket.entries[i].name), 0);
}

TEST_F(Variables, SetTempflagReportsThePreviousMark) {
    ASSERT_EQ(new_scalar(ctx(), "x"), 1);
    ASSERT_EQ(new_array(ctx(), "keep", 2), 1);
    EXPECT_EQ(Quill_set_tempflag(ctx(), "x", 1), 0);
    // Any nonzero value sets the mark. The answer 1 is the mark set just before.
    EXPECT_EQ(Quill_set_tempflag(ctx(), "X", 5), 1);
    EXPECT_EQ(Quill_set_tempflag(ctx(), "keep", 1), 0);
    EXPECT_EQ(Quill_set_tempflag(ctx(), "keep", 0), 1);
    // Clearing the mark leaves exactly ATTR_ARRAY1, with no temporary bit left over.
    EXPECT_EQ(quill::find_name(ctx(), "keep")->attr, ATTR_ARRAY1);
    // Names that are not variables answer -1, and pi keeps its attribute unchanged.
    for (const char* refused : {"pi", "sin", "nothing", "1x"}) EXPECT_EQ(Quill_set_tempflag(ctx(), refused, 1), -1);
    EXPECT_EQ(quill::find_name(ctx(), "pi")->attr, ATTR_CONSTANT);
    EXPECT_EQ(Quill_delete_tempparam(ctx()), 1);
    EXPECT_EQ(variable_names(ctx()), std::vector<std::string>{"keep"});
}

// The copy makes the other context point at the same bucket arrays, with the same counts, without
// allocating or even trying to allocate.
TEST_F(Variables, CopyParaminfoSharesTheBucketsAndAllocatesNothing) {
    ASSERT_EQ(new_array(ctx(), "shared", 3), 1);
    Quill_context other{};
    ASSERT_EQ(Quill_init(&other), 1);
    // Quill_copy_paraminfo overwrites the destination's buckets, so the test first releases what
    // Quill_init gave the other context.
    Quill_term(&other);  // the caller releases what the destination held
    long attempts = quill::testing::allocation_count();
    long live = quill::testing::live_allocations();
    Quill_copy_paraminfo(&other, ctx());
    EXPECT_EQ(quill::testing::allocation_count(), attempts);
    EXPECT_EQ(quill::testing::live_allocations(), live);
    for (int letter = 0; letter < QUILL_BUCKET_COUNT; ++letter) {
        EXPECT_EQ(other.buckets[letter].entries, context->buckets[letter].entries);
        EXPECT_EQ(other.buckets[letter].count, context->buckets[letter].count);
    }
    Quill_varinfo through_other;
    ASSERT_EQ(Quill_search_param(&other, "shared", &through_other), 1);
    through_other.values[1] = 4.0;
    // A write through the other context lands in the source's storage, because the two contexts
    // share one table.
    EXPECT_EQ(quill::find_name(ctx(), "shared")->payload.array.data[1], 4.0);
    // Only the source context releases the shared table.
    std::memset(other.buckets, 0, sizeof other.buckets);
}

// Each test of this fixture starts from the mixed table that fill_mixed builds.
class VariablesOutOfMemory : public Variables {
protected:
    void SetUp() override {
        Variables::SetUp();
        fill_mixed(ctx());
    }
};

TEST_F(VariablesOutOfMemory, NewParamChangesNothing) {
    Quill_varinfo scalar = varinfo("anew", 0);
    // The expected counts match the allocations each call needs. A scalar in the filled bucket a
    // needs one, a grown entry array. An array needs two, its storage plus an entry array, whether
    // bucket c grows or bucket j gets its first array.
    EXPECT_EQ(fail_each_allocation(ctx(), [&] { return Quill_new_param(ctx(), &scalar); }, 1, 0), 1);
    Quill_varinfo array = varinfo("cnew", 2, 3, 3);
    EXPECT_EQ(fail_each_allocation(ctx(), [&] { return Quill_new_param(ctx(), &array); }, 1, 0), 2);
    Quill_varinfo first_in_bucket = varinfo("jnew", 1, 3);
    EXPECT_EQ(fail_each_allocation(ctx(), [&] { return Quill_new_param(ctx(), &first_in_bucket); }, 1, 0), 2);
    EXPECT_EQ(fail_each_allocation(ctx(), [&] { return quill::create_scalar(ctx(), "qnew", 1); }, 1, 0), 1);
}

TEST_F(VariablesOutOfMemory, DeleteParamChangesNothing) {
    // Removing carr from bucket c takes one allocation, for the smaller entry array. carr is gone
    // afterwards, so the final run did delete it.
    EXPECT_EQ(fail_each_allocation(ctx(), [&] { return Quill_delete_param(ctx(), "carr"); }, 1, 0), 1);
    EXPECT_EQ(quill::find_name(ctx(), "carr"), nullptr);
    // The only entry of its bucket goes without any allocation.
    EXPECT_EQ(fail_each_allocation(ctx(), [&] { return Quill_delete_param(ctx(), "qonly"); }, 1, 0), 0);
}

TEST_F(VariablesOutOfMemory, DeletionsByAttributeAreAllOrNothing) {
    // Buckets a, c and z each keep something and lose something; q only loses.
    EXPECT_EQ(fail_each_allocation(ctx(), [&] { return Quill_delete_tempparam(ctx()); }, 1, 0), 3);
    EXPECT_EQ(variable_names(ctx()), (std::vector<std::string>{"apple", "cmat", "zz"}));
    // Buckets a, c and z still hold apple, cmat and zz beside their host names, so deleting every
    // variable again needs three allocations.
    EXPECT_EQ(fail_each_allocation(ctx(), [&] { return Quill_delete_param_all(ctx()); }, 1, 0), 3);
    EXPECT_TRUE(variable_names(ctx()).empty());
}

}  // namespace
