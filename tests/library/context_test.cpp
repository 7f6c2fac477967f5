// Lifecycle of a context, the name rules and the bucket invariants.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "memory.h"
#include "name_table.h"
#include "quill.h"
#include "quill_version.h"
#include "test_context.h"

namespace {

using quill_test::TestContext;

// Quill_init must return 1 and set paren_limit to 64, with no reserved names and no character
// memory. Quill_term must leave every bucket with a null entries pointer and a count of 0. The
// same context is then initialized a second time.
TEST(Context, InitTermAndInitAgain) {
    Quill_context context{};
    ASSERT_EQ(Quill_init(&context), 1);
    EXPECT_EQ(context.paren_limit, 64);
    EXPECT_EQ(context.reserved_names, nullptr);
    EXPECT_EQ(context.char_memory, nullptr);
    Quill_term(&context);
    // The test only passes if terminating an already terminated context does not fault and still
    // leaves every bucket empty.
    Quill_term(&context);  // harmless twice
    for (const Quill_bucket& bucket : context.buckets) {
        EXPECT_EQ(bucket.entries, nullptr);
        EXPECT_EQ(bucket.count, 0);
    }
    ASSERT_EQ(Quill_init(&context), 1);
    Quill_term(&context);
}

// Init sets only its own settings and table, so expr_text, cursor, paren_depth and result written
// beforehand must come back unchanged.
TEST(Context, InitLeavesEvaluationFieldsAlone) {
    Quill_context context{};
    const char* text = "1+1";
    context.expr_text = text;
    context.cursor = text + 1;
    context.paren_depth = 7;
    context.result = 2.5;
    ASSERT_EQ(Quill_init(&context), 1);
    EXPECT_EQ(context.expr_text, text);
    EXPECT_EQ(context.cursor, text + 1);
    EXPECT_EQ(context.paren_depth, 7);
    EXPECT_EQ(context.result, 2.5);
    Quill_term(&context);
}

TEST(Context, Version) {
    Quill_version version;
    // Filling the struct with 0x55 first makes any field that Quill_getversion leaves unwritten
    // show up as a mismatch, instead of passing by chance on zeroed memory.
    std::memset(&version, 0x55, sizeof version);
    Quill_getversion(&version);
    EXPECT_EQ(version.major, QUILL_VERSION_MAJOR);
    EXPECT_EQ(version.minor, QUILL_VERSION_MINOR);
    EXPECT_EQ(version.revision, QUILL_VERSION_PATCH);
    // " x64" is appended to the text only when pointers are 8 bytes wide.
    if (sizeof(void*) == 8) {
        EXPECT_EQ(version.is_64bit, 1);
        EXPECT_STREQ(version.text, QUILL_VERSION_TEXT " x64");
    } else {
        EXPECT_EQ(version.is_64bit, 0);
        EXPECT_STREQ(version.text, QUILL_VERSION_TEXT);
    }
    // The full string overwrites version.text. rfind(prefix, 0) == 0 is a starts-with check. A
    // size below sizeof version.text proves the terminating NUL lies inside the buffer.
    Quill_getversion_fullstr(&version);
    std::string full = version.text;
    EXPECT_EQ(full.rfind(sizeof(void*) == 8 ? "Quill Ver " QUILL_VERSION_TEXT " x64 " : "Quill Ver " QUILL_VERSION_TEXT " ", 0),
              0u);
    EXPECT_LT(full.size(), sizeof version.text);
}

// Builds a scalar entry for insertion tests.
Quill_entry scalar(const char* name, double value = 0.0) {
    // Zeroing the entry first gives every field that is not set below a value of zero, and pads
    // the name after its last character.
    Quill_entry entry{};
    std::strncpy(entry.name, name, QUILL_NAME_MAX);
    entry.attr = ATTR_SCALAR;
    entry.payload.value = value;
    return entry;
}

// Names must start with a letter and hold only letters, digits and underscores, up to 33
// characters. Keywords are refused in any case, but only as whole words: "iff", "tot" and "ends"
// are accepted.
TEST(NameRules, NewNames) {
    TestContext context;
    ASSERT_TRUE(context.ready());
    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {
        {"abc", true}, {"a_1", true}, {"x9", true}, {"iff", true}, {"tot", true}, {"ends", true},
        {"If", false}, {"THEN", false}, {"step", false}, {"Rem", false}, {"to", false},
        {"_a", false}, {"9a", false}, {"a-b", false}, {"a.b", false}, {"a b", false}, {"", false},
        {"abcdefghijklmnopqrstuvwxyzabcdefg", true},    // 33 characters
        {"abcdefghijklmnopqrstuvwxyzabcdefgh", false},  // 34 characters
        {"ffh", true},  // hexadecimal-looking names pass while the option is off
    };
    // check_new_name returns non-null exactly when the name is accepted.
    for (const Case& c : cases)
        EXPECT_EQ(quill::check_new_name(context.get(), c.name) != nullptr, c.accepted) << c.name;
}

// With reject_hex_names set, hex digits followed by a final h or H are refused. "fgh" has a
// non-hex digit, "h" has no digits and "ffhx" does not end in h, so all three still pass.
TEST(NameRules, HexadecimalLookingNames) {
    TestContext context;
    context->reject_hex_names = 1;
    for (const char* refused : {"ffh", "ABh", "ffH", "cafeh", "Ah"})
        EXPECT_EQ(quill::check_new_name(context.get(), refused), nullptr) << refused;
    for (const char* accepted : {"fgh", "h", "ha", "ffhx", "face"})
        EXPECT_NE(quill::check_new_name(context.get(), accepted), nullptr) << accepted;
}

// The host's list is matched ignoring case, so "print" refuses "Print". Only reserved_count
// entries are consulted, so a count of 0 disables the list even though the pointer stays set.
TEST(NameRules, ReservedNamesOfTheHost) {
    TestContext context;
    const char* reserved[] = {"print"};
    context->reserved_names = reserved;
    context->reserved_count = 1;
    EXPECT_EQ(quill::check_new_name(context.get(), "Print"), nullptr);
    context->reserved_count = 0;
    EXPECT_NE(quill::check_new_name(context.get(), "Print"), nullptr);
}

// The duplicate check and find_name both fold case. "ABC" is refused as a duplicate of "aBc", and
// the lookup returns the first spelling with its value of 1.0.
TEST(NameTable, CaseIsIgnoredAndTheFirstSpellingKept) {
    TestContext context;
    ASSERT_EQ(quill::insert_entry(context.get(), scalar("aBc", 1.0)), quill::INSERT_DONE);
    EXPECT_EQ(quill::insert_entry(context.get(), scalar("ABC")), quill::INSERT_REFUSED);
    Quill_entry* found = quill::find_name(context.get(), "abc");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name, "aBc");
    EXPECT_EQ(found->payload.value, 1.0);
}

// Buckets are indexed by the first letter folded to lower case, so every name here, "MAA"
// included, lands in bucket 'm' - 'a' = 12. Neighbours compare strictly increasing, which proves
// the bucket is sorted and holds no duplicates.
TEST(NameTable, InsertKeepsBucketsSortedAndRemoveKeepsOrder) {
    TestContext context;
    const char* names[] = {"mz", "m", "mA", "m_", "m9", "mab", "MAA", "mb"};
    for (const char* name : names)
        ASSERT_EQ(quill::insert_entry(context.get(), scalar(name)), quill::INSERT_DONE) << name;
    const Quill_bucket& bucket = context->buckets['m' - 'a'];
    for (intptr_t i = 1; i < bucket.count; ++i)
        EXPECT_LT(quill::compare_keys(bucket.entries[i - 1].name, bucket.entries[i].name), 0);
    for (const char* name : names) EXPECT_NE(quill::find_name(context.get(), name), nullptr) << name;

    Quill_bucket& mutable_bucket = context->buckets['m' - 'a'];
    intptr_t before = mutable_bucket.count;
    // remove_entry takes the bucket together with a pointer into it. The count must drop by one
    // and the rest must stay strictly increasing, so the gap is closed in order.
    ASSERT_TRUE(quill::remove_entry(mutable_bucket, quill::find_name(context.get(), "mab")));
    EXPECT_EQ(mutable_bucket.count, before - 1);
    EXPECT_EQ(quill::find_name(context.get(), "mab"), nullptr);
    for (intptr_t i = 1; i < mutable_bucket.count; ++i)
        EXPECT_LT(quill::compare_keys(mutable_bucket.entries[i - 1].name, mutable_bucket.entries[i].name), 0);
}

// Whatever entries a fresh context already holds must obey the same strict order that insert_entry
// keeps.
TEST(NameTable, BucketsAfterInitAreSorted) {
    TestContext context;
    for (const Quill_bucket& bucket : context->buckets)
        for (intptr_t i = 1; i < bucket.count; ++i)
            EXPECT_LT(quill::compare_keys(bucket.entries[i - 1].name, bucket.entries[i].name), 0)
                << bucket.entries[i].name;
}

// Counters are reset before and after each test, so a failure injected in one test cannot carry
// over into the next.
class AllocationFailure : public ::testing::Test {
protected:
    void SetUp() override { quill::testing::reset_allocation_counters(); }
    void TearDown() override { quill::testing::reset_allocation_counters(); }
};

// A normal init is run first to count the allocations it needs. Then each allocation k from 1 to
// that count is made to fail in turn. Every run must return 0, leave no live allocation and leave
// null bucket pointers, so setup is fully undone wherever it stops.
TEST_F(AllocationFailure, InitReleasesEverythingWhenAnyAllocationFails) {
    Quill_context probe{};
    ASSERT_EQ(Quill_init(&probe), 1);
    long needed = quill::testing::allocation_count();
    Quill_term(&probe);
    for (long k = 1; k <= needed; ++k) {
        quill::testing::reset_allocation_counters();
        quill::testing::fail_allocation_at(k);
        Quill_context context{};
        EXPECT_EQ(Quill_init(&context), 0) << k;
        EXPECT_EQ(quill::testing::live_allocations(), 0) << k;
        for (const Quill_bucket& bucket : context.buckets) EXPECT_EQ(bucket.entries, nullptr);
    }
}

TEST_F(AllocationFailure, FailedInsertLeavesTheBucketAsItWas) {
    TestContext context;
    ASSERT_EQ(quill::insert_entry(context.get(), scalar("kb", 2.0)), quill::INSERT_DONE);
    // This copy of the bucket struct is a snapshot of its pointer and count, taken before the
    // failing insert.
    Quill_bucket before = context->buckets['k' - 'a'];
    quill::testing::fail_allocation_at(1);
    // The snapshot must match exactly afterwards: a refused insert may neither reallocate the
    // bucket nor change its count.
    EXPECT_EQ(quill::insert_entry(context.get(), scalar("ka")), quill::INSERT_NO_MEMORY);
    EXPECT_EQ(context->buckets['k' - 'a'].entries, before.entries);
    EXPECT_EQ(context->buckets['k' - 'a'].count, before.count);
    EXPECT_EQ(quill::find_name(context.get(), "ka"), nullptr);

    Quill_entry array{};
    std::strcpy(array.name, "karr");
    array.attr = ATTR_ARRAY1;
    array.payload.array.dim1 = 10;
    array.payload.array.dim2 = 1;
    long live = quill::testing::live_allocations();
    // The array's data was already allocated when the bucket fails to grow. The live count
    // returning to its earlier value shows that this data is freed again.
    quill::testing::fail_allocation_at(2);  // the storage succeeds, the bucket fails
    EXPECT_EQ(quill::insert_entry(context.get(), array), quill::INSERT_NO_MEMORY);
    EXPECT_EQ(quill::testing::live_allocations(), live);
    EXPECT_EQ(context->buckets['k' - 'a'].count, before.count);
}

}  // namespace
