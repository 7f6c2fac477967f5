// table_check.h - whole-table checks shared by the robustness tests and the
// fuzz targets: the invariants every name table must keep after any call,
// and a record of every entry to show that a failed call changed nothing.
// Plain C++ without GoogleTest, so the fuzz targets can use it too.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <algorithm>
#include <iterator>
#include <vector>

#include "char_classes.h"
#include "name_table.h"
#include "quill.h"

namespace quill_test {

// An empty text when the table keeps its invariants, else the first fault:
// entries exactly count long, names well formed and in the bucket of their
// first letter, keys strictly ascending (so no name twice), one kind bit,
// ATTR_TEMP only on variables, arrays with storage and positive dimensions.
inline std::string table_fault(const Quill_context& context) {
    constexpr uintptr_t kinds = ATTR_SCALAR | ATTR_ARRAY1 | ATTR_ARRAY2 | ATTR_FUNCTION | ATTR_CONSTANT;
    for (int letter = 0; letter < QUILL_BUCKET_COUNT; ++letter) {
        const Quill_bucket& bucket = context.buckets[letter];
        // The texts are made only for a fault: the checks run after every call of a fuzz input.
        auto in_bucket = [letter](const char* what) {
            return "bucket " + std::string(1, static_cast<char>('a' + letter)) + ": " + what;
        };
        if (bucket.count < 0) return in_bucket("negative count");
        if ((bucket.count == 0) != (bucket.entries == nullptr)) return in_bucket("entries and count disagree");
        for (intptr_t i = 0; i < bucket.count; ++i) {
            const Quill_entry& entry = bucket.entries[i];
            const size_t length = strnlen(entry.name, sizeof entry.name);
            if (length == 0 || length > QUILL_NAME_MAX) return in_bucket("name without its NUL or empty");
            auto fault = [&](const char* what) { return in_bucket(entry.name) + ": " + what; };
            if (quill::bucket_index(entry.name[0]) != letter) return fault("in the wrong bucket");
            for (size_t k = 1; k < length; ++k)
                if (!quill::has_class(entry.name[k], quill::CC_NAME)) return fault("a byte no name may hold");
            if (i > 0 && quill::compare_keys(bucket.entries[i - 1].name, entry.name) >= 0)
                return fault("out of order or twice");
            const uintptr_t kind = entry.attr & kinds;
            if (kind == 0 || (kind & (kind - 1)) != 0) return fault("not exactly one kind bit");
            if ((entry.attr & ~(kinds | ATTR_TEMP)) != 0) return fault("unknown attribute bits");
            if ((entry.attr & ATTR_TEMP) && (kind & (ATTR_FUNCTION | ATTR_CONSTANT)))
                return fault("temporary mark on a function or constant");
            if (kind & (ATTR_ARRAY1 | ATTR_ARRAY2)) {
                const auto& array = entry.payload.array;
                if (array.data == nullptr) return fault("array without storage");
                if (array.dim1 < 1 || array.dim2 < 1) return fault("dimension below 1");
                if (kind == ATTR_ARRAY1 && array.dim2 != 1) return fault("one dimension but dim2 != 1");
            }
            if (kind == ATTR_FUNCTION) {
                const auto& function = entry.payload.function;
                if (function.arg_count < 0 || function.arg_count > QUILL_MAX_ARGUMENTS)
                    return fault("argument count out of range");
                if (function.is_user != 0 && function.is_user != 1) return fault("is_user not 0 or 1");
            }
        }
    }
    return {};
}

// One entry as it stands: name, attributes, payload and, for an array, its
// elements. Values are compared bit for bit, so a NaN equals itself.
struct EntryRecord {
    std::string name;
    uintptr_t attr;
    uintptr_t words[4];
    std::vector<uint64_t> elements;

    bool operator==(const EntryRecord& other) const {
        return name == other.name && attr == other.attr &&
               std::memcmp(words, other.words, sizeof words) == 0 && elements == other.elements;
    }
};

// Every entry of a table in bucket and key order.
struct TableRecord {
    std::vector<EntryRecord> entries;

    explicit TableRecord(const Quill_context& context) {
        intptr_t total = 0;
        for (const Quill_bucket& bucket : context.buckets) total += bucket.count;
        entries.reserve(static_cast<size_t>(total));
        for (const Quill_bucket& bucket : context.buckets) {
            for (intptr_t i = 0; i < bucket.count; ++i) {
                const Quill_entry& entry = bucket.entries[i];
                EntryRecord record{entry.name, entry.attr, {}, {}};
                std::memcpy(record.words, entry.payload.words, sizeof record.words);
                if (entry.attr & (ATTR_ARRAY1 | ATTR_ARRAY2)) {
                    const auto& array = entry.payload.array;
                    record.elements.resize(static_cast<size_t>(array.dim1 * array.dim2));
                    std::memcpy(record.elements.data(), array.data, record.elements.size() * sizeof(double));
                }
                entries.push_back(record);
            }
        }
    }

    bool operator==(const TableRecord& other) const { return entries == other.entries; }

    // The entries as they compare between two contexts built alike: arrays
    // by their elements rather than where their storage lies, functions
    // without their user_data.
    std::vector<EntryRecord> comparable() const {
        std::vector<EntryRecord> copies = entries;
        for (EntryRecord& entry : copies) {
            if (entry.attr & (ATTR_ARRAY1 | ATTR_ARRAY2)) entry.words[2] = 0;
            if (entry.attr & ATTR_FUNCTION) entry.words[3] = 0;
        }
        return copies;
    }

    const EntryRecord* find(const std::string& name) const {
        // The entries are in bucket and key order, as the table keeps them.
        const int bucket = quill::bucket_index(name.c_str()[0]);
        if (bucket < 0) return nullptr;
        const auto found = std::lower_bound(entries.begin(), entries.end(), name,
                                            [bucket](const EntryRecord& entry, const std::string& wanted) {
                                                const int other = quill::bucket_index(entry.name[0]);
                                                if (other != bucket) return other < bucket;
                                                return quill::compare_keys(entry.name.c_str(), wanted.c_str()) < 0;
                                            });
        return found != entries.end() && found->name == name ? &*found : nullptr;
    }
};

// The table down to where each bucket keeps its entries: what a call that
// fails must leave exactly as it found it (a bucket grown and not given back
// would be a change too).
struct TableSnapshot : TableRecord {
    const Quill_entry* storage[QUILL_BUCKET_COUNT];

    explicit TableSnapshot(const Quill_context& context) : TableRecord(context) {
        for (int letter = 0; letter < QUILL_BUCKET_COUNT; ++letter) storage[letter] = context.buckets[letter].entries;
    }

    bool operator==(const TableSnapshot& other) const {
        return std::equal(std::begin(storage), std::end(storage), std::begin(other.storage)) &&
               static_cast<const TableRecord&>(*this) == other;
    }
};

}  // namespace quill_test
