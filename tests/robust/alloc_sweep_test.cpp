// Every allocation of the library's calls fails in turn (sweep.h): context
// creation, evaluation of long texts, variables, registrations, deletions,
// assignment and array declarations.
#include "assignment.h"
#include "allocation_sweep.h"

namespace {

using namespace quill_sweep;

// ---- Context creation ---------------------------------------------------------

TEST(AllocationSweep, QuillInitReleasesEverythingWhenItFails) {
    // The counters are reset so that the unfailed Quill_init below counts only its own
    // allocations, and that count becomes the number of points to sweep.
    quill::testing::reset_allocation_counters();
    long count;
    {
        Quill_context context{};
        ASSERT_EQ(Quill_init(&context), 1);
        count = quill::testing::allocation_count();
        Quill_term(&context);
    }
    // Each allocation from 1 to count fails in turn, so a context needing, say, 5 allocations is
    // started 5 times, failing at the 1st, 2nd and so on up to the 5th.
    for (long k = 1; k <= count; ++k) {
        Quill_context context{};
        quill::testing::fail_allocation_at(k);
        EXPECT_EQ(Quill_init(&context), 0) << "allocation " << k;
        // Injection is turned off with 0 before the checks, so neither the checks nor Quill_term
        // run with a failure still armed.
        quill::testing::fail_allocation_at(0);
        // A failed Quill_init must leave every bucket with no entries array and a zero count, not
        // a half-built table.
        for (const Quill_bucket& bucket : context.buckets)
            EXPECT_TRUE(bucket.entries == nullptr && bucket.count == 0) << "allocation " << k;
        EXPECT_EQ(quill::testing::live_allocations(), 0) << "allocation " << k;
        Quill_term(&context);  // harmless on a released context
    }
    // The points of this sweep are added to the running total, and a line is printed in the same
    // layout as the other sweeps.
    swept_points += count;
    std::printf("[ sweep    ] %-40s %ld allocations\n", "Quill_init", count);
}

// ---- Evaluation ---------------------------------------------------------------

TEST(AllocationSweep, QuillNWithALongText) {
    const std::string text = padded("x + 1", 300);
    // Every sweep gets a label, a setup, the call, the code expected when nothing fails, the codes
    // allowed when an allocation fails, and the rule the table must keep afterwards.
    sweep({"Quill_n, 300 bytes",
           [](Quill_context* context) {
               // The setup puts scalar x straight into the table through insert_entry, so the long
               // text has a variable to read.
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

// Pairs a label for the output with the variable description that Quill_new_param is given.
struct VariableCase {
    const char* what;
    Quill_varinfo info;
};

TEST(AllocationSweep, CreatingVariables) {
    const VariableCase cases[] = {
        {"scalar into an empty bucket", variable("quebec", 0)},
        {"scalar into a full bucket", variable("amber", 0, 1, 1, 1)},
        {"one-dimensional array", variable("arr", 1, 100)},
        {"two-dimensional array", variable("mat", 2, 7, 9, 1)},
    };
    for (const VariableCase& c : cases) {
        // The lambda takes its own copy by value, so the pointer it passes refers to storage the
        // lambda owns.
        const Quill_varinfo info = c.info;
        // Each case expects 1 on success and 0 on a failed allocation, with the table as it was
        // before the call.
        sweep({std::string("Quill_new_param, ") + c.what, populated,
               [info](Quill_context* context) { return Quill_new_param(context, &info); }, 1, {0},
               TableRule::unchanged});
    }
}

TEST(AllocationSweep, DeletingVariables) {
    const struct {
        const char* what;
        std::function<intptr_t(Quill_context*)> call;
    } cases[] = {
        {"Quill_delete_param, scalar", [](Quill_context* c) { return Quill_delete_param(c, "alpha"); }},
        {"Quill_delete_param, array", [](Quill_context* c) { return Quill_delete_param(c, "AZURE"); }},
        {"Quill_delete_param, last of its bucket", [](Quill_context* c) { return Quill_delete_param(c, "jay"); }},
        {"Quill_delete_param_all", [](Quill_context* c) { return Quill_delete_param_all(c); }},
        {"Quill_delete_tempparam", [](Quill_context* c) { return Quill_delete_tempparam(c); }},
    };
    for (const auto& c : cases) {
        const auto call = c.call;
        // Deleting the only entry of a bucket allocates nothing; it cannot fail.
        if (std::string(c.what).find("last of") != std::string::npos) {
            Fresh context;
            populated(context.get());
            const long start = quill::testing::allocation_count();
            EXPECT_EQ(call(context.get()), 1);
            // The count must not change between start and end; if it did, this case would belong
            // in the sweep.
            EXPECT_EQ(quill::testing::allocation_count(), start);
            continue;
        }
        sweep({c.what, populated, call, 1, {0}, TableRule::unchanged});
    }
}

// The host function returns twice its first argument and ignores the other parameters.
double QUILL_CALL host_twice(double* args, intptr_t, intptr_t*, intptr_t) { return 2 * args[0]; }

TEST(AllocationSweep, Registrations) {
    // The function registers with one argument and user data 7, and must succeed with 1 or fail
    // with 0.
    sweep({"Quill_setfunc", populated,
           [](Quill_context* c) { return Quill_setfunc(c, "ahost", 1, host_twice, 7); }, 1, {0},
           TableRule::unchanged});
    sweep({"Quill_setconst", populated, [](Quill_context* c) { return Quill_setconst(c, "zconst", 1.5); }, 1, {0},
           TableRule::unchanged});
    sweep({"Quill_delete_userfunc", populated, [](Quill_context* c) { return Quill_delete_userfunc(c, "afunc"); },
           1, {0}, TableRule::unchanged});
}

// ---- Assignment and declarations -------------------------------------------------

TEST(AllocationSweep, Assignment) {
    // A new name that cannot be inserted fails with -6 and leaves nothing behind.
    sweep({"Quill_substitution, new scalar", populated,
           [](Quill_context* c) { return Quill_substitution(c, "anew = alpha + 1", 0, nullptr, nullptr, nullptr); },
           0, {-6}, TableRule::unchanged});
    // The text is padded to 400 bytes; a failing allocation may show as -100 or as -6, the code
    // for a name that cannot be inserted.
    const std::string text = padded("zeta = zulu(2, 2) + 1", 400);
    sweep({"Quill_substitution_n, 400 bytes, new scalar", populated,
           [text](Quill_context* c) {
               // With the flag set to 1, the call is given somewhere to write the variable details
               // and both indexes; the element case below passes 0 and null pointers instead.
               Quill_varinfo info;
               intptr_t i = 0, j = 0;
               return Quill_substitution_n(c, text.data(), static_cast<intptr_t>(text.size()), 1, &info, &i, &j);
           },
           0, {-100, -6}, TableRule::unchanged});
    const std::string element = padded("ab(3) = 5", 200);
    sweep({"Quill_substitution_n, 200 bytes, element", populated,
           [element](Quill_context* c) {
               return Quill_substitution_n(c, element.data(), static_cast<intptr_t>(element.size()), 0, nullptr,
                                           nullptr, nullptr);
           },
           0, {-100}, TableRule::unchanged});
}

TEST(AllocationSweep, ArrayDeclarations) {
    // What was declared before the failing one stays.
    sweep({"array declarations", populated,
           [](Quill_context* c) {
               // r's initializer reads p(0), declared earlier in the same list, so a failure
               // part-way leaves the earlier declarations in place, as TableRule::progress allows.
               return quill::declare_arrays(c, "p(3), q(2, 2) = (1, 2, 3, 4), r(5) = (p(0) + 1), ss(2, 3)", 1);
           },
           0, {-6}, TableRule::progress});
}

}  // namespace
