// variables.cpp - the host's view of the variables of a name table.
//
// Owns the exported variable calls: name test, search, enumeration, creation,
// the deletions and the temporary mark, plus the scalar creation that
// assignment and BASIC share. Functions and constants are never touched here.

#include "variables.h"

#include <cstring>

#include "memory.h"
#include "name_table.h"

namespace quill {
namespace {

constexpr uintptr_t variable_kinds = ATTR_SCALAR | ATTR_ARRAY1 | ATTR_ARRAY2;

bool is_variable(const Quill_entry& entry) { return (entry.attr & variable_kinds) != 0; }

Quill_entry* find_variable(Quill_context* context, const char* name) {
    Quill_entry* entry = find_name(context, name);
    return entry != nullptr && is_variable(*entry) ? entry : nullptr;
}

// Removes from every bucket the entries for which keep() is false, all or
// nothing: the shorter arrays are obtained first, and only when every one of
// them exists is anything dropped or freed.
template <typename Keep>
bool delete_where(Quill_context* context, Keep keep) {
    Quill_entry* shorter[QUILL_BUCKET_COUNT] = {};
    intptr_t kept_count[QUILL_BUCKET_COUNT] = {};
    bool changes[QUILL_BUCKET_COUNT] = {};

    for (int letter = 0; letter < QUILL_BUCKET_COUNT; ++letter) {
        const Quill_bucket& bucket = context->buckets[letter];
        intptr_t kept = 0;
        for (intptr_t i = 0; i < bucket.count; ++i)
            if (keep(bucket.entries[i])) ++kept;
        kept_count[letter] = kept;
        changes[letter] = kept != bucket.count;
        if (!changes[letter] || kept == 0) continue;
        shorter[letter] = allocate_array<Quill_entry>(static_cast<size_t>(kept));
        if (shorter[letter] == nullptr) {
            for (Quill_entry* obtained : shorter) release(obtained);
            return false;
        }
    }

    note_table_change();
    for (int letter = 0; letter < QUILL_BUCKET_COUNT; ++letter) {
        if (!changes[letter]) continue;
        Quill_bucket& bucket = context->buckets[letter];
        intptr_t next = 0;
        for (intptr_t i = 0; i < bucket.count; ++i) {
            Quill_entry& entry = bucket.entries[i];
            if (keep(entry))
                shorter[letter][next++] = entry;
            else
                free_entry_storage(entry);
        }
        release(bucket.entries);
        bucket.entries = shorter[letter];
        bucket.count = kept_count[letter];
    }
    return true;
}

}  // namespace

bool set_entry_name(Quill_entry& entry, const char* name) {
    size_t length = strnlen(name, QUILL_NAME_MAX + 1);
    if (length > QUILL_NAME_MAX) return false;
    std::memset(entry.name, 0, sizeof entry.name);
    std::memcpy(entry.name, name, length);
    return true;
}

intptr_t create_scalar(Quill_context* context, const char* name, intptr_t temporary) {
    Quill_entry entry{};
    if (!set_entry_name(entry, name)) return INSERT_REFUSED;
    entry.attr = ATTR_SCALAR | (temporary != 0 ? ATTR_TEMP : 0);
    entry.payload.value = 0.0;
    return insert_entry(context, entry);
}

void describe_variable(const Quill_entry& entry, Quill_varinfo* info, bool as_search) {
    std::memset(info->name, 0, sizeof info->name);
    std::memcpy(info->name, entry.name, strnlen(entry.name, QUILL_NAME_MAX));
    // The host writes through values, so the table's storage is handed out
    // writable even though this view of the entry is const.
    Quill_entry& storage = const_cast<Quill_entry&>(entry);
    if (entry.attr & ATTR_SCALAR) {
        info->var_kind = 0;
        info->values = &storage.payload.value;
        info->dim1 = as_search ? 1 : 0;
        info->dim2 = as_search ? 1 : 0;
    } else {
        info->var_kind = (entry.attr & ATTR_ARRAY2) ? 2 : 1;
        info->values = storage.payload.array.data;
        info->dim1 = entry.payload.array.dim1;
        info->dim2 = entry.payload.array.dim2;
    }
    info->is_temp = (entry.attr & ATTR_TEMP) ? 1 : 0;
}

}  // namespace quill

using namespace quill;

intptr_t QUILL_CALL Quill_check_paramname(Quill_context* context, const char* name) {
    return check_new_name(context, name) != nullptr ? 0 : -1;
}

intptr_t QUILL_CALL Quill_search_param(Quill_context* context, const char* name, Quill_varinfo* info) {
    Quill_entry* entry = find_variable(context, name);
    if (entry == nullptr) return 0;
    describe_variable(*entry, info, true);
    return 1;
}

intptr_t QUILL_CALL Quill_enumerate_param(Quill_context* context, Quill_enumerate_callback callback,
                                          void* callback_data) {
    // Buckets in letter order, each in key order: together ascending names.
    for (const Quill_bucket& bucket : context->buckets) {
        for (intptr_t i = 0; i < bucket.count; ++i) {
            if (!is_variable(bucket.entries[i])) continue;
            Quill_varinfo info;
            describe_variable(bucket.entries[i], &info, false);
            intptr_t answer = callback(&info, callback_data);
            if (answer != 1) return answer;
        }
    }
    return 1;
}

intptr_t QUILL_CALL Quill_new_param(Quill_context* context, const Quill_varinfo* info) {
    Quill_entry entry{};
    // Reads at most the 34 bytes of the field: a name without a NUL in it is
    // refused rather than read past the record.
    if (!set_entry_name(entry, info->name)) return -1;
    uintptr_t temp = info->is_temp != 0 ? ATTR_TEMP : 0;
    switch (info->var_kind) {
    case 0:
        entry.attr = ATTR_SCALAR | temp;
        entry.payload.value = 0.0;
        break;
    case 1:
    case 2:
        // Dimensions below 1 are refused: an empty array has no element to
        // address, and a negative dimension would turn the bounds checks of
        // every index into nonsense (two negative ones even give a positive
        // count).
        if (info->dim1 < 1) return -1;
        if (info->var_kind == 2 && info->dim2 < 1) return -1;
        entry.attr = (info->var_kind == 1 ? ATTR_ARRAY1 : ATTR_ARRAY2) | temp;
        entry.payload.array.dim1 = info->dim1;
        entry.payload.array.dim2 = info->var_kind == 1 ? 1 : info->dim2;
        break;
    default:
        return -1;
    }
    return insert_entry(context, entry);
}

intptr_t QUILL_CALL Quill_delete_param(Quill_context* context, const char* name) {
    int letter = bucket_index(name[0]);
    if (letter < 0) return -1;
    Quill_bucket& bucket = context->buckets[letter];
    Quill_entry* entry = find_in_bucket(bucket, name);
    if (entry == nullptr || !is_variable(*entry)) return -1;
    return remove_entry(bucket, entry) ? 1 : 0;
}

intptr_t QUILL_CALL Quill_delete_param_all(Quill_context* context) {
    return delete_where(context, [](const Quill_entry& entry) { return !is_variable(entry); }) ? 1 : 0;
}

intptr_t QUILL_CALL Quill_delete_tempparam(Quill_context* context) {
    return delete_where(context, [](const Quill_entry& entry) { return (entry.attr & ATTR_TEMP) == 0; })
               ? 1
               : 0;
}

intptr_t QUILL_CALL Quill_set_tempflag(Quill_context* context, const char* name, intptr_t flag) {
    Quill_entry* entry = find_variable(context, name);
    if (entry == nullptr) return -1;
    intptr_t previous = (entry->attr & ATTR_TEMP) ? 1 : 0;
    if (flag != 0)
        entry->attr |= ATTR_TEMP;
    else
        entry->attr &= ~static_cast<uintptr_t>(ATTR_TEMP);
    return previous;
}

void QUILL_CALL Quill_copy_paraminfo(Quill_context* destination, const Quill_context* source) {
    // The two contexts share the entry arrays afterwards; the caller decides
    // which one owns them.
    note_table_change();
    for (int letter = 0; letter < QUILL_BUCKET_COUNT; ++letter)
        destination->buckets[letter] = source->buckets[letter];
}
