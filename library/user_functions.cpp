// user_functions.cpp - functions and constants that the host registers.
//
// Registration never replaces a name that exists already; a host function can
// be removed again, a host constant only leaves with the context. Calling a
// host function is the evaluator's business.

#include "name_table.h"
#include "quill.h"
#include "variables.h"

using namespace quill;

intptr_t QUILL_CALL Quill_setfunc(Quill_context* context, const char* name, intptr_t arg_count,
                                  Quill_host_function func, intptr_t user_data) {
    // Compared unsigned, so a negative count is refused as well.
    if (static_cast<uintptr_t>(arg_count) > QUILL_MAX_ARGUMENTS) return -1;
    // A name without a body would be found by the evaluator and called: refuse it now.
    if (func == nullptr) return -1;
    Quill_entry entry{};
    if (!set_entry_name(entry, name)) return -1;
    entry.attr = ATTR_FUNCTION;
    entry.payload.function.arg_count = arg_count;
    entry.payload.function.func.host = func;
    entry.payload.function.is_user = 1;
    entry.payload.function.user_data = user_data;
    return insert_entry(context, entry);
}

intptr_t QUILL_CALL Quill_setconst(Quill_context* context, const char* name, double value) {
    Quill_entry entry{};
    if (!set_entry_name(entry, name)) return -1;
    entry.attr = ATTR_CONSTANT;
    entry.payload.value = value;
    return insert_entry(context, entry);
}

intptr_t QUILL_CALL Quill_delete_userfunc(Quill_context* context, const char* name) {
    int letter = bucket_index(name[0]);
    if (letter < 0) return -1;
    Quill_bucket& bucket = context->buckets[letter];
    Quill_entry* entry = find_in_bucket(bucket, name);
    if (entry == nullptr || (entry->attr & ATTR_FUNCTION) == 0 || entry->payload.function.is_user == 0)
        return -1;
    return remove_entry(bucket, entry) ? 1 : 0;
}
