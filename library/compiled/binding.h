// binding.h - finding the names that instructions use, and knowing when the
// entries found still serve: the one binding of the compiled forms, the
// stream of a prepared program and the records' loop variable.
#pragma once

#include <atomic>
#include <cstdint>

#include "name_table.h"
#include "quill.h"

namespace quill {

// How instructions use a name, which the binding checks once before the
// first instruction: an entry found then serves every instruction while the
// binding holds.
enum NameUse : uint8_t {
    use_none = 0,    // only the target of an assignment: found, but never refused
    use_value = 1,   // read as an operand: a variable or a constant
    use_apply = 2,   // applied to a list: a built-in or an element
};

struct NameReference {
    HintedName hinted;  // as written, white space left out
    // The last built-in found under this name that has no side effects.
    Quill_builtin_function checked;
    uint8_t uses;  // NameUse bits
};

// Where a set of names was found. The entries serve as long as no table
// has changed shape since (table_changes) and the bucket of the last name
// found keeps its entries where it did: a host that copies another context
// record into the same place without calling us holds other storage there.
// Records that share some buckets through Quill_copy_paraminfo and are
// swapped with memcpy are not noticed: moving records is not supported
// (quill.h says so).
struct NameBinding {
    uintptr_t changes;
    // The bucket's entries, or a place that always holds null when no name
    // was found; and what it held.
    const Quill_entry* const* storage_place;
    const Quill_entry* storage;
};

inline bool still_bound(const NameBinding& binding) {
    return table_changes.load(std::memory_order_relaxed) == binding.changes &&
           *binding.storage_place == binding.storage;
}

// The binding as the table stands now for a name found in bucket (its
// storage noted), before a callback that may change it.
inline NameBinding binding_now(const Quill_bucket& bucket) {
    return NameBinding{table_changes.load(std::memory_order_relaxed), &bucket.entries, bucket.entries};
}

// Whether an entry can serve every use the instructions make of a name.
bool serves(const Quill_entry& entry, NameReference& reference);

// Binding a set of names: start, find each, finish.
void start_binding(NameBinding& binding, uintptr_t changes);

// The entry under the name when it can serve every use the instructions
// make of it (read as an operand, applied to a list; a name only assigned
// to serves whatever it is, the assignment checks its kind), else null.
inline const Quill_entry* bind_name(Quill_context* context, NameReference& reference, NameBinding& binding) {
    const Quill_entry* entry = find_hinted(context, reference.hinted);
    if (entry == nullptr || (reference.uses != use_none && !serves(*entry, reference))) return nullptr;
    binding.storage_place = &context->buckets[reference.hinted.bucket].entries;
    return entry;
}

inline void finish_binding(NameBinding& binding) { binding.storage = *binding.storage_place; }

}  // namespace quill
