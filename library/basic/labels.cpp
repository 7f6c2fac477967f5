// labels.cpp - label definitions and the table that finds them: a hash of
// names (as same_name compares them) to the first record that defines each, filled
// while the source is prepared, so duplicate checks and the resolution of
// references cost one probe each instead of a walk over the program. Each
// label also learns, while the source is prepared, the first data item at
// or after it, which restore needs.

#include "basic/basic.h"
#include "memory.h"
#include "name_table.h"
#include "result_codes.h"
#include "same_name.h"

namespace quill::basic {
namespace {

// FNV-1a over the bytes as same_name sees them (single-byte letters folded,
// double-byte characters as they are), then a finaliser: FNV alone leaves the
// low bits, which pick the slot, poorly mixed for names like l1, l2, l3.
size_t hash_name(const char* name) {
    uint64_t hash = 14695981039346656037u;
    NameFold fold;
    for (const char* p = name; *p != 0; ++p) {
        hash ^= fold(*p);
        hash *= 1099511628211u;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdu;
    hash ^= hash >> 33;
    return static_cast<size_t>(hash);
}

bool grow_table(Quill_label_table& table) {
    size_t capacity = table.capacity == 0 ? 64 : table.capacity * 2;
    auto* slots = allocate_array<Quill_label_slot>(capacity);
    if (slots == nullptr) return false;
    for (size_t i = 0; i < capacity; ++i) slots[i].name = nullptr;
    for (size_t i = 0; i < table.capacity; ++i) {
        if (table.slots[i].name == nullptr) continue;
        size_t at = table.slots[i].hash & (capacity - 1);
        while (slots[at].name != nullptr) at = (at + 1) & (capacity - 1);
        slots[at] = table.slots[i];
    }
    release(table.slots);
    table.slots = slots;
    table.capacity = capacity;
    return true;
}

// The slot that holds name, or the free slot where it would go.
Quill_label_slot* probe(const Quill_label_table& table, const char* name, size_t hash) {
    size_t at = hash & (table.capacity - 1);
    for (;;) {
        Quill_label_slot* slot = &table.slots[at];
        if (slot->name == nullptr || (slot->hash == hash && same_name(slot->name, name))) return slot;
        at = (at + 1) & (table.capacity - 1);
    }
}

}  // namespace

intptr_t find_label(const Quill_run& run, const char* name) {
    if (run.labels.capacity == 0) return UNSET;
    const Quill_label_slot* slot = probe(run.labels, name, hash_name(name));
    return slot->name == nullptr ? UNSET : slot->index;
}

intptr_t prepare_label(Quill_run& run, const char* after_dollar) {
    const char* end = find_plain_end(after_dollar);
    intptr_t index = append_statement(run, STMT_LABEL);
    if (index == UNSET) return code::out_of_memory;
    intptr_t result = copy_label_name(run, after_dollar, end, &run.stmts[index].text);
    if (result != 0) return result;
    // Waits for the next data statement, which gives it its data item.
    run.stmts[index].target = run.labels_before_data;
    run.labels_before_data = index;
    const char* name = run.stmts[index].text;
    if (is_basic_word(name)) return code::bad_label;
    Quill_label_table& table = run.labels;
    if ((table.count + 1) * 2 > table.capacity && !grow_table(table)) return code::out_of_memory;
    size_t hash = hash_name(name);
    Quill_label_slot* slot = probe(table, name, hash);
    if (slot->name != nullptr) {
        // Later definitions of a name are never reached; the first one wins.
        if (run.check_duplicate_labels) return code::duplicate_label;
    } else {
        *slot = {hash, name, index};
        ++table.count;
    }
    run.cursor = end;
    return 0;
}

void link_labels_to_data(Quill_run& run, intptr_t item) {
    for (intptr_t label = run.labels_before_data; label != UNSET;) {
        intptr_t next = run.stmts[label].target;
        run.stmts[label].target = item;
        label = next;
    }
    run.labels_before_data = UNSET;
}

void release_labels(Quill_run& run) {
    release(run.labels.slots);
    run.labels.slots = nullptr;
    run.labels.capacity = 0;
    run.labels.count = 0;
}

}  // namespace quill::basic
