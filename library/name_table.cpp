// name_table.cpp - the name rules and the sorted buckets of the name table.
//
// Each bucket is an array of exactly count entries kept in key order. An
// insertion grows the array by one and moves the tail up behind a binary
// search; a removal builds the shorter array first so that it can fail
// without changing anything.

#include "name_table.h"

#include <cstring>

#include "basic_words.h"
#include "char_classes.h"
#include "memory.h"
#include "same_name.h"

namespace quill {
namespace {

bool is_reserved_by_host(const Quill_context* context, const char* name) {
    if (context->reserved_names == nullptr) return false;
    for (intptr_t i = 0; i < context->reserved_count; ++i) {
        const char* reserved = context->reserved_names[i];
        if (reserved != nullptr && same_name(reserved, name)) return true;
    }
    return false;
}

// A run of hexadecimal digits closed by a final h reads as a literal (ffh).
bool reads_as_hex_literal(const char* name) {
    const char* p = name;
    while (has_class(*p, CC_HEX_DIGIT)) ++p;
    return (*p == 'h' || *p == 'H') && p[1] == 0 && p - name >= 1;
}

// Position at which name belongs in the bucket (first entry with a larger key).
intptr_t insertion_point(const Quill_bucket& bucket, const char* name) {
    intptr_t low = 0;
    intptr_t high = bucket.count;
    while (low < high) {
        intptr_t mid = low + (high - low) / 2;
        if (compare_keys(bucket.entries[mid].name, name) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

}  // namespace

int bucket_index(char first) {
    if (!has_class(first, CC_LETTER)) return -1;
    return fold_case(first) - 'a';
}

int compare_keys(const char* a, const char* b) {
    // Every name of a bucket shares its first letter, so the key starts after it.
    if (*a != 0) ++a;
    if (*b != 0) ++b;
    for (;; ++a, ++b) {
        unsigned char x = fold_case(*a);
        unsigned char y = fold_case(*b);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

Quill_entry* find_in_bucket(const Quill_bucket& bucket, const char* name) {
    if (bucket.count == 0) return nullptr;
    // Fold the searched key once; each probe then folds only the entry's name.
    unsigned char key[QUILL_NAME_MAX + 1];
    size_t key_length = 0;
    for (const char* p = *name != 0 ? name + 1 : name; *p != 0; ++p) {
        if (key_length == QUILL_NAME_MAX) return nullptr;  // longer than any name
        key[key_length++] = fold_case(*p);
    }
    key[key_length] = 0;

    intptr_t low = 0;
    intptr_t high = bucket.count - 1;
    while (low <= high) {
        intptr_t mid = low + (high - low) / 2;
        const char* stored = bucket.entries[mid].name;
        const unsigned char* k = key;
        if (*stored != 0) ++stored;
        unsigned char s = fold_case(*stored);
        while (*k == s && s != 0) {
            ++k;
            s = fold_case(*++stored);
        }
        if (*k == s) return &bucket.entries[mid];
        if (*k > s)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return nullptr;
}

Quill_entry* find_name(Quill_context* context, const char* name) {
    int index = bucket_index(name[0]);
    if (index < 0) return nullptr;
    return find_in_bucket(context->buckets[index], name);
}

void prepare_hinted_name(HintedName& hinted, const char* name) {
    size_t copied = 0;
    while (copied < QUILL_NAME_MAX && name[copied] != 0) {
        hinted.name[copied] = name[copied];
        ++copied;
    }
    hinted.name[copied] = 0;
    unsigned char head[sizeof hinted.head] = {};
    unsigned char mask[sizeof hinted.head] = {};
    if (copied < sizeof head) {
        std::memcpy(head, hinted.name, copied + 1);
        std::memset(mask, 0xFF, copied + 1);
    }
    std::memcpy(&hinted.head, head, sizeof head);
    std::memcpy(&hinted.head_mask, mask, sizeof mask);
    const int bucket = bucket_index(hinted.name[0]);
    hinted.possible = bucket >= 0;
    hinted.bucket = hinted.possible ? bucket : 0;
    hinted.hint = -1;
    size_t length = 0;
    if (hinted.name[0] != 0)
        for (const char* p = hinted.name + 1; *p != 0; ++p) hinted.key[length++] = fold_case(*p);
    hinted.key[length] = 0;
}

Quill_entry* search_hinted(Quill_context* context, const HintedName& hinted) {
    if (!hinted.possible) return nullptr;
    const Quill_bucket& bucket = context->buckets[hinted.bucket];
    Quill_entry* entry = find_in_bucket(bucket, hinted.name);
    if (entry != nullptr) hinted.hint = entry - bucket.entries;
    return entry;
}

Quill_bucket* check_new_name(Quill_context* context, const char* name) {
    int index = bucket_index(name[0]);
    if (index < 0) return nullptr;
    size_t length = std::strlen(name);
    if (length > QUILL_NAME_MAX) return nullptr;
    if (is_basic_word(name) || is_reserved_by_host(context, name)) return nullptr;
    if (context->reject_hex_names != 0 && length >= 2 && reads_as_hex_literal(name)) return nullptr;
    for (const char* p = name + 1; *p != 0; ++p)
        if (!has_class(*p, CC_NAME)) return nullptr;
    Quill_bucket& bucket = context->buckets[index];
    if (find_in_bucket(bucket, name) != nullptr) return nullptr;
    return &bucket;
}

std::atomic<uintptr_t> table_changes{0};

InsertResult insert_entry(Quill_context* context, const Quill_entry& filled) {
    Quill_bucket* bucket = check_new_name(context, filled.name);
    if (bucket == nullptr) return INSERT_REFUSED;

    double* data = nullptr;
    if (filled.attr & (ATTR_ARRAY1 | ATTR_ARRAY2)) {
        size_t dim1 = static_cast<size_t>(filled.payload.array.dim1);
        size_t dim2 = static_cast<size_t>(filled.payload.array.dim2);
        // The library's one allocation sized by a value (dim, Quill_new_param).
        // It has no cap of its own: an array is memory that the program or the
        // host asks for, the heap refuses what it cannot give, and the zeroing
        // takes time in proportion to the memory obtained.
        if (dim2 != 0 && dim1 > static_cast<size_t>(-1) / dim2) return INSERT_NO_MEMORY;
        data = allocate_array<double>(dim1 * dim2);
        if (data == nullptr) return INSERT_NO_MEMORY;
        for (size_t i = 0; i < dim1 * dim2; ++i) data[i] = 0.0;
    }

    auto* grown = reallocate_array<Quill_entry>(bucket->entries, static_cast<size_t>(bucket->count) + 1);
    if (grown == nullptr) {
        release(data);
        return INSERT_NO_MEMORY;
    }
    bucket->entries = grown;
    note_table_change();

    intptr_t at = insertion_point(*bucket, filled.name);
    std::memmove(&grown[at + 1], &grown[at], static_cast<size_t>(bucket->count - at) * sizeof(Quill_entry));
    Quill_entry& entry = grown[at];
    entry = filled;
    std::memset(entry.name, 0, sizeof entry.name);
    std::memcpy(entry.name, filled.name, std::strlen(filled.name));
    if (data != nullptr) entry.payload.array.data = data;
    ++bucket->count;
    return INSERT_DONE;
}

void free_entry_storage(Quill_entry& entry) {
    if (entry.attr & (ATTR_ARRAY1 | ATTR_ARRAY2)) {
        release(entry.payload.array.data);
        entry.payload.array.data = nullptr;
    }
}

bool remove_entry(Quill_bucket& bucket, Quill_entry* entry) {
    note_table_change();
    if (bucket.count == 1) {
        free_entry_storage(*entry);
        release(bucket.entries);
        bucket.entries = nullptr;
        bucket.count = 0;
        return true;
    }
    auto* shorter = allocate_array<Quill_entry>(static_cast<size_t>(bucket.count) - 1);
    if (shorter == nullptr) return false;
    intptr_t at = entry - bucket.entries;
    std::memcpy(shorter, bucket.entries, static_cast<size_t>(at) * sizeof(Quill_entry));
    std::memcpy(shorter + at, bucket.entries + at + 1,
                static_cast<size_t>(bucket.count - at - 1) * sizeof(Quill_entry));
    free_entry_storage(*entry);
    release(bucket.entries);
    bucket.entries = shorter;
    --bucket.count;
    return true;
}

}  // namespace quill
