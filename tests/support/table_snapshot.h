// table_snapshot.h - a copy of a name table's state, to show that a failed
// call changed nothing, and a driver that fails every allocation of a call in
// turn.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "memory.h"
#include "quill.h"

namespace quill_test {

struct EntrySnapshot {
    std::string name;
    uintptr_t attr;
    uintptr_t words[4];
    std::vector<double> elements;  // the storage of an array

    bool operator==(const EntrySnapshot& other) const {
        return name == other.name && attr == other.attr &&
               std::memcmp(words, other.words, sizeof words) == 0 && elements == other.elements;
    }
};

struct TableSnapshot {
    const Quill_entry* arrays[QUILL_BUCKET_COUNT];
    std::vector<EntrySnapshot> buckets[QUILL_BUCKET_COUNT];

    explicit TableSnapshot(const Quill_context& context) {
        for (int letter = 0; letter < QUILL_BUCKET_COUNT; ++letter) {
            const Quill_bucket& bucket = context.buckets[letter];
            arrays[letter] = bucket.entries;
            for (intptr_t i = 0; i < bucket.count; ++i) {
                const Quill_entry& entry = bucket.entries[i];
                EntrySnapshot copy{entry.name, entry.attr, {}, {}};
                std::memcpy(copy.words, entry.payload.words, sizeof copy.words);
                if (entry.attr & (ATTR_ARRAY1 | ATTR_ARRAY2))
                    copy.elements.assign(entry.payload.array.data,
                                         entry.payload.array.data +
                                             entry.payload.array.dim1 * entry.payload.array.dim2);
                buckets[letter].push_back(copy);
            }
        }
    }

    bool operator==(const TableSnapshot& other) const {
        for (int letter = 0; letter < QUILL_BUCKET_COUNT; ++letter)
            if (arrays[letter] != other.arrays[letter] || !(buckets[letter] == other.buckets[letter]))
                return false;
        return true;
    }
};

// Runs call with its 1st, 2nd, ... allocation failing until it succeeds. Each
// failing run must return failure_result and leave the table and the count of
// live blocks exactly as they were. Returns how many runs failed.
inline int fail_each_allocation(Quill_context* context, const std::function<intptr_t()>& call,
                                intptr_t success_result, intptr_t failure_result) {
    int failures = 0;
    for (long k = 1;; ++k) {
        TableSnapshot before(*context);
        long live = quill::testing::live_allocations();
        quill::testing::fail_allocation_at(k);
        intptr_t result = call();
        quill::testing::fail_allocation_at(0);
        if (result == success_result) break;
        ++failures;
        EXPECT_EQ(result, failure_result) << "allocation " << k;
        EXPECT_TRUE(TableSnapshot(*context) == before) << "allocation " << k;
        EXPECT_EQ(quill::testing::live_allocations(), live) << "allocation " << k;
        if (k > 100) {
            ADD_FAILURE() << "the call never succeeds";
            break;
        }
    }
    return failures;
}

}  // namespace quill_test
