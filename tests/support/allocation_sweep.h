// allocation_sweep.h - calls run with their k-th allocation failing, for
// every k. Each failed run must give a documented failure code, release every
// block, and leave the name table as the call promises: exactly as before for
// the calls that change nothing on failure, and for the calls that keep what
// they did before failing (assignment, declarations, BASIC runs) a sound
// table holding only what the full run holds too.
//
// Two drivers share the failed run: sweep() runs a scenario on a fresh
// context for each k (the robustness tests), fail_each_allocation() runs one
// call on the test's own context until it succeeds (the unit tests).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "memory.h"
#include "table_check.h"
#include "variable_helpers.h"

namespace quill_sweep {

using quill_test::EntryRecord;
using quill_test::TableRecord;
using quill_test::TableSnapshot;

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

// Allocation points swept by the scenarios of this test program, for the report.
inline long swept_points = 0;

// Prints the total when the test program ends.
class SweepTotal : public ::testing::Environment {
public:
    void TearDown() override { std::printf("[ sweep    ] %ld allocation points swept\n", swept_points); }
};
inline ::testing::Environment* const sweep_total = ::testing::AddGlobalTestEnvironment(new SweepTotal);

// A ready context for one run of a scenario, released on every path.
class Fresh {
public:
    // Each run starts without the compiled texts of the runs before, so
    // every run of a scenario allocates the same; they go with the context.
    Fresh() {
        quill::testing::release_thread_cache();
        ready_ = Quill_init(&context_) == 1;
    }
    ~Fresh() {
        Quill_term(&context_);
        quill::testing::release_thread_cache();
    }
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
inline std::string progress_fault(const TableRecord& before, const TableRecord& after, const TableRecord& success) {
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

// One call with its k-th allocation failing: its result, and what is wrong
// with the table and the blocks it left ("" when the rule allows them; only
// meaningful when the call failed). success is the table of the full run,
// needed by the progress rule only.
struct FailedRun {
    intptr_t result;
    std::string fault;
};

inline FailedRun run_failing_at(long k, Quill_context* context, const std::function<intptr_t()>& call,
                                TableRule rule, const TableRecord* success = nullptr) {
    const TableSnapshot before(*context);
    const long live = quill::testing::live_allocations();
    quill::testing::fail_allocation_at(k);
    const intptr_t result = call();
    quill::testing::fail_allocation_at(0);
    std::string fault = quill_test::table_fault(*context);
    if (fault.empty() && rule == TableRule::unchanged) {
        if (!(TableSnapshot(*context) == before))
            fault = "the table changed";
        else if (quill::testing::live_allocations() != live)
            fault = "blocks kept by a failed call";
    } else if (fault.empty()) {
        fault = progress_fault(before, TableRecord(*context), *success);
    }
    return {result, fault};
}

inline void sweep(const Scenario& scenario) {
    SCOPED_TRACE(scenario.name);
    quill::testing::release_thread_cache();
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
            Quill_context* q = context.get();
            const FailedRun run = run_failing_at(k, q, [&] { return scenario.call(q); }, scenario.rule, success_table);
            EXPECT_NE(std::find(scenario.failure_codes.begin(), scenario.failure_codes.end(), run.result),
                      scenario.failure_codes.end())
                << "result " << run.result;
            EXPECT_EQ(run.fault, "");
        }
        ASSERT_EQ(quill::testing::live_allocations(), 0) << "blocks never released";
        if (::testing::Test::HasFailure()) break;  // one report per scenario is enough
    }
    swept_points += count;
    std::printf("[ sweep    ] %-40s %ld allocations\n", scenario.name.c_str(), count);
}

// Runs call with its 1st, 2nd, ... allocation failing until it succeeds. Each
// failing run must return failure_result and leave the table and the count of
// live blocks exactly as they were. Returns how many runs failed.
inline int fail_each_allocation(Quill_context* context, const std::function<intptr_t()>& call,
                                intptr_t success_result, intptr_t failure_result) {
    int failures = 0;
    for (long k = 1;; ++k) {
        const FailedRun run = run_failing_at(k, context, call, TableRule::unchanged);
        if (run.result == success_result) break;
        ++failures;
        EXPECT_EQ(run.result, failure_result) << "allocation " << k;
        EXPECT_EQ(run.fault, "") << "allocation " << k;
        if (k > 100) {
            ADD_FAILURE() << "the call never succeeds";
            break;
        }
    }
    return failures;
}

// A text of at least length bytes that means the same as text: white space
// between tokens counts for nothing.
inline std::string padded(const std::string& text, size_t length) {
    return text + std::string(length > text.size() ? length - text.size() : 0, ' ');
}


// A variable of the populated table: a scalar unless dimensions are given.
inline Quill_varinfo variable(const char* name, intptr_t kind, intptr_t dim1 = 1, intptr_t dim2 = 1, intptr_t temp = 0) {
    return quill_test::varinfo(name, kind, dim1, dim2, temp);
}

// The body of the populated table's host functions, which are never called.
inline double QUILL_CALL uncalled(double*, intptr_t, intptr_t*, intptr_t) { return 0.0; }

// Variables in several buckets, some temporary, arrays among them, and host names.
inline void populated(Quill_context* context) {
    const Quill_varinfo variables[] = {
        variable("alpha", 0),           variable("ab", 1, 4),        variable("azure", 2, 2, 3, 1),
        variable("beta", 0, 1, 1, 1),   variable("bz", 1, 3, 1, 1),  variable("jay", 0),
        variable("zulu", 2, 3, 3),      variable("zz", 0, 1, 1, 1),
    };
    for (const Quill_varinfo& info : variables) ASSERT_EQ(Quill_new_param(context, &info), 1) << info.name;
    ASSERT_EQ(Quill_setconst(context, "aconst", 2.5), 1);
    ASSERT_EQ(Quill_setfunc(context, "afunc", 1, uncalled, 0), 1);
    ASSERT_EQ(Quill_setfunc(context, "zfunc", 2, uncalled, 0), 1);
}

}  // namespace quill_sweep
