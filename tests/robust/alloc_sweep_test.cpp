// Every allocation of a scenario fails in turn. A scenario is run once to
// count its allocations; then, for each k, it runs again on a fresh context
// with the k-th allocation failing. Each run must give a documented failure
// code, release every block, and leave the name table as the call promises:
// exactly as before for the calls that change nothing on failure, and for the
// calls that keep what they did before failing (assignment, declarations,
// BASIC runs) a sound table holding only what the full run would hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "memory.h"
#include "table_check.h"

namespace {

using quill_test::EntryRecord;
using quill_test::TableRecord;

// What a failed call may leave behind.
enum class TableRule {
    unchanged,  // exactly the table before the call
    progress,   // the entries before, plus entries that the successful call also creates
};

struct Scenario {
    std::string name;
    std::function<void(Quill_context*)> prepare;  // set-up, never failed
    std::function<intptr_t(Quill_context*)> call;  // the call whose allocations fail
    intptr_t success;
    std::vector<intptr_t> failure_codes;  // any of these is a documented failure
    TableRule rule;
};

// Allocation points swept by all scenarios, for the report.
long swept_points = 0;

// A ready context for one run of a scenario, released on every path.
class Fresh {
public:
    Fresh() { ready_ = Quill_init(&context_) == 1; }
    ~Fresh() { Quill_term(&context_); }
    Fresh(const Fresh&) = delete;
    Fresh& operator=(const Fresh&) = delete;
    bool ready() const { return ready_; }
    Quill_context* get() { return &context_; }

private:
    Quill_context context_{};
    bool ready_ = false;
};

// Entries after a failed call may only be those of before, unchanged in
// kind and shape, or new ones that the successful call creates too. Values of
// variables may have moved on: the call stopped part way.
std::string progress_fault(const TableRecord& before, const TableRecord& after, const TableRecord& success) {
    for (const EntryRecord& entry : before.entries) {
        const EntryRecord* now = after.find(entry.name);
        if (now == nullptr) return entry.name + " disappeared";
        if (now->attr != entry.attr) return entry.name + " changed its attributes";
        if ((entry.attr & (ATTR_FUNCTION | ATTR_CONSTANT)) && !(*now == entry)) return entry.name + " changed";
        if (now->elements.size() != entry.elements.size()) return entry.name + " changed its size";
    }
    for (const EntryRecord& entry : after.entries) {
        if (before.find(entry.name) != nullptr) continue;
        const EntryRecord* full = success.find(entry.name);
        if (full == nullptr) return entry.name + " appeared, which the full run never creates";
        if (full->attr != entry.attr || full->elements.size() != entry.elements.size())
            return entry.name + " appeared with another kind or size than the full run gives it";
    }
    return {};
}

void sweep(const Scenario& scenario) {
    SCOPED_TRACE(scenario.name);
    quill::testing::reset_allocation_counters();

    // The full run: its result, its table and how many allocations it makes.
    TableRecord* success_table = nullptr;
    long count = 0;
    {
        Fresh context;
        ASSERT_TRUE(context.ready());
        scenario.prepare(context.get());
        const long start = quill::testing::allocation_count();
        ASSERT_EQ(scenario.call(context.get()), scenario.success);
        count = quill::testing::allocation_count() - start;
        success_table = new TableRecord(*context.get());
    }
    std::unique_ptr<TableRecord> success_owner(success_table);
    ASSERT_EQ(quill::testing::live_allocations(), 0) << "the full run leaks";
    ASSERT_GT(count, 0) << "the scenario allocates nothing";

    for (long k = 1; k <= count; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(count));
        {
            Fresh context;
            ASSERT_TRUE(context.ready());
            scenario.prepare(context.get());
            const TableRecord before(*context.get());
            const long live = quill::testing::live_allocations();
            quill::testing::fail_allocation_at(k);
            const intptr_t result = scenario.call(context.get());
            quill::testing::fail_allocation_at(0);
            EXPECT_NE(std::find(scenario.failure_codes.begin(), scenario.failure_codes.end(), result),
                      scenario.failure_codes.end())
                << "result " << result;
            EXPECT_EQ(quill_test::table_fault(*context.get()), "");
            const TableRecord after(*context.get());
            if (scenario.rule == TableRule::unchanged) {
                EXPECT_TRUE(after == before) << "the table changed";
                EXPECT_EQ(quill::testing::live_allocations(), live) << "blocks kept by a failed call";
            } else {
                EXPECT_EQ(progress_fault(before, after, *success_table), "");
            }
        }
        ASSERT_EQ(quill::testing::live_allocations(), 0) << "blocks never released";
        if (::testing::Test::HasFailure()) break;  // one report per scenario is enough
    }
    swept_points += count;
    std::printf("[ sweep    ] %-40s %ld allocations\n", scenario.name.c_str(), count);
}

// A text of at least length bytes that means the same as text: white space
// between tokens counts for nothing.
std::string padded(const std::string& text, size_t length) {
    return text + std::string(length > text.size() ? length - text.size() : 0, ' ');
}

// ---- Context creation ---------------------------------------------------------

TEST(AllocationSweep, QuillInitReleasesEverythingWhenItFails) {
    quill::testing::reset_allocation_counters();
    long count;
    {
        Quill_context context{};
        ASSERT_EQ(Quill_init(&context), 1);
        count = quill::testing::allocation_count();
        Quill_term(&context);
    }
    for (long k = 1; k <= count; ++k) {
        Quill_context context{};
        quill::testing::fail_allocation_at(k);
        EXPECT_EQ(Quill_init(&context), 0) << "allocation " << k;
        quill::testing::fail_allocation_at(0);
        for (const Quill_bucket& bucket : context.buckets)
            EXPECT_TRUE(bucket.entries == nullptr && bucket.count == 0) << "allocation " << k;
        EXPECT_EQ(quill::testing::live_allocations(), 0) << "allocation " << k;
        Quill_term(&context);  // harmless on a released context
    }
    swept_points += count;
    std::printf("[ sweep    ] %-40s %ld allocations\n", "Quill_init", count);
}

// ---- Evaluation ---------------------------------------------------------------

TEST(AllocationSweep, QuillNWithALongText) {
    const std::string text = padded("x + 1", 300);
    sweep({"Quill_n, 300 bytes",
           [](Quill_context* context) {
               Quill_entry entry{};
               std::strcpy(entry.name, "x");
               entry.attr = ATTR_SCALAR;
               quill::insert_entry(context, entry);
           },
           [&text](Quill_context* context) {
               return Quill_n(context, text.data(), static_cast<intptr_t>(text.size()));
           },
           0, {-100}, TableRule::unchanged});
}

TEST(AllocationSweep, Summary) {
    std::printf("[ sweep    ] %ld allocation points swept in this run\n", swept_points);
}

}  // namespace
