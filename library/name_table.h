// name_table.h - the 26 sorted buckets of a context: name rules, lookup,
// insertion and removal.
//
// Every operation that adds or removes a name goes through insert_entry and
// remove_entry, so the buckets stay sorted and a failure never leaves a
// half-changed table.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "char_classes.h"
#include "quill.h"
#include "truncation.h"

namespace quill {

// Bucket number of a name's first byte (0 for a/A .. 25 for z/Z), -1 if it is
// not an ASCII letter.
int bucket_index(char first);

// Compares two names by their bucket key: from the second byte on, A-Z folded
// to a-z, bytes unsigned, a prefix first. Negative, zero or positive.
int compare_keys(const char* a, const char* b);

// Binary search of one bucket; nullptr when the name is not there.
Quill_entry* find_in_bucket(const Quill_bucket& bucket, const char* name);

// Finds a name anywhere in the table (case ignored); nullptr when absent or
// when the first byte is not a letter.
Quill_entry* find_name(Quill_context* context, const char* name);

// Counts the changes of every table's shape in the process: a name added or
// removed, a table made, freed or shared. A compiled expression that found
// its names while the count stood where it stands now may use the entries it
// found without looking again. Relaxed: a context passes between threads
// only through the host's own synchronisation, which orders this as well.
// The count may wrap on 32 bits; compiled forms also compare the buckets'
// storage, so a wrap alone proves nothing stale.
extern std::atomic<uintptr_t> table_changes;

inline void note_table_change() { table_changes.fetch_add(1, std::memory_order_relaxed); }

// A name that is looked up again and again (a loop variable, a name of a
// compiled expression), kept with its bucket, its folded key and where it
// was found last time. When the entry there still bears the name, no search
// is needed; names are unique in the table, so such a hit is the right entry
// whatever has been added or removed since.
struct HintedName {
    char name[QUILL_NAME_MAX + 1];
    unsigned char key[QUILL_NAME_MAX + 1];  // folded, from the second byte on
    // A name of up to seven bytes, with its NUL, as eight bytes and a mask of
    // the bytes that count: a stored name written the same way matches it in
    // one comparison (zero mask for longer names).
    uint64_t head;
    uint64_t head_mask;
    int bucket;      // 0 for a name that cannot be in the table (then never hinted)
    bool possible;   // false for a name that cannot be in the table
    mutable intptr_t hint;  // -1 before the first search; a cache, so lookups stay const
};

void prepare_hinted_name(HintedName& hinted, const char* name);

// Searches the bucket and remembers the place; the slow half of find_hinted.
Quill_entry* search_hinted(Quill_context* context, const HintedName& hinted);

inline Quill_entry* find_hinted(Quill_context* context, const HintedName& hinted) {
    const Quill_bucket& bucket = context->buckets[hinted.bucket];
    // One unsigned test: a hint of -1 is never below the count.
    const auto last = static_cast<uintptr_t>(hinted.hint);
    if (last < static_cast<uintptr_t>(bucket.count)) {
        Quill_entry* entry = &bucket.entries[last];
        uint64_t stored_head;
        std::memcpy(&stored_head, entry->name, sizeof stored_head);
        if (hinted.head_mask != 0 && ((stored_head ^ hinted.head) & hinted.head_mask) == 0) return entry;
        const char* stored = entry->name + 1;
        for (const unsigned char* k = hinted.key; fold_case(*stored) == *k; ++k, ++stored)
            if (*k == 0) return entry;
    }
    return search_hinted(context, hinted);
}

// Whether a truncated index lies in a dimension. Compared in 64 bits, so a
// huge index cannot wrap into range on 32 bits.
inline bool index_in(int64_t index, intptr_t dimension) {
    return index >= 0 && index < static_cast<int64_t>(dimension);
}

// The position i + dim1 * j of element (i, j) in an array entry's storage,
// or -1 when an index is out of its dimension. j is 0 for a one-dimensional
// array, whose second dimension is not looked at. two_dimensional: the
// array's kind, which every caller has already tested.
inline intptr_t element_position(const Quill_entry& array, bool two_dimensional, int64_t i, int64_t j) {
    const intptr_t dim1 = array.payload.array.dim1;
    if (!index_in(i, dim1)) return -1;
    if (two_dimensional && !index_in(j, array.payload.array.dim2)) return -1;
    return static_cast<intptr_t>(i) + dim1 * static_cast<intptr_t>(j);
}

// The element at a position found earlier, or null when the array no longer
// has it (a host may have replaced the array by a smaller one).
inline double* element_at(const Quill_entry& array, intptr_t position) {
    if (position < 0 || position >= array.payload.array.dim1 * array.payload.array.dim2) return nullptr;
    return &array.payload.array.data[position];
}

// The position of the element that index values (one, or two for a
// two-dimensional array) name, each truncated toward zero; -1 when one is
// outside its dimension. How reading an element and writing one find it.
// two_dimensional: the array's kind, which every caller has already tested.
inline intptr_t element_index(const Quill_entry& array, bool two_dimensional, const double* indexes) {
    // An index strictly between -1 and its dimension truncates into it (NaN
    // fails the test): the usual case, without the general truncation.
    const double i = indexes[0];
    const intptr_t dim1 = array.payload.array.dim1;
    if (i > -1.0 && i < static_cast<double>(dim1)) {
        if (!two_dimensional) return static_cast<intptr_t>(i);
        const double j = indexes[1];
        if (j > -1.0 && j < static_cast<double>(array.payload.array.dim2))
            return static_cast<intptr_t>(i) + dim1 * static_cast<intptr_t>(j);
    }
    return element_position(array, two_dimensional, truncate_to_int64(indexes[0]),
                            two_dimensional ? truncate_to_int64(indexes[1]) : 0);
}

// Where an assignment writes once its value is known: the scalar's value
// (position -1) or the element at position, if the name found now is still
// of the kind (ATTR_SCALAR, ATTR_ARRAY1 or ATTR_ARRAY2) the target had;
// null otherwise.
inline double* assignment_target(Quill_entry* entry, uintptr_t kind, intptr_t position) {
    if (entry == nullptr || (entry->attr & kind) == 0) return nullptr;
    return position < 0 ? &entry->payload.value : element_at(*entry, position);
}


// The name rules for a new name. Gives the bucket the name would go into, or
// nullptr when the name is refused.
Quill_bucket* check_new_name(Quill_context* context, const char* name);

enum InsertResult : intptr_t {
    INSERT_DONE = 1,
    INSERT_NO_MEMORY = 0,
    INSERT_REFUSED = -1,
};

// Checks the name of a filled entry and inserts a copy of it. For an array
// entry (ATTR_ARRAY1 or ATTR_ARRAY2) it allocates payload.array.dim1 * dim2
// zeroed doubles itself; the caller guarantees both dimensions are >= 1.
// On anything but INSERT_DONE the table is unchanged.
InsertResult insert_entry(Quill_context* context, const Quill_entry& filled);

// Removes one entry of a bucket and frees an array's storage. Returns false
// when memory ran out; the table is then unchanged.
bool remove_entry(Quill_bucket& bucket, Quill_entry* entry);

// Frees the storage of an array entry (no-op for other kinds).
void free_entry_storage(Quill_entry& entry);

}  // namespace quill
