// binding.cpp - finding a set of names for instructions (binding.h): which
// entries can serve a name's uses, and where the names were found.

#include "compiled/binding.h"

#include "builtin_functions.h"
#include "builtin_table.h"

namespace quill {
namespace {

// True for the library's own built-ins, except rnd, which moves the random
// sequence on. The answer is kept for the function last seen under the name.
bool without_side_effects(NameReference& reference, Quill_builtin_function function) {
    if (function == reference.checked) return true;
    if (function == builtin_rnd) return false;
    for (const LetterLoadRecord& letter : builtin_load_table) {
        for (intptr_t k = 0; k < letter.function_count; ++k) {
            if (letter.functions[k].body == function) {
                reference.checked = function;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// Read as an operand: a variable or a constant; applied: a built-in without
// side effects, or an array. The evaluator refuses the rest as it reaches them.
bool serves(const Quill_entry& entry, NameReference& reference) {
    if ((reference.uses & use_value) && (entry.attr & (ATTR_ARRAY1 | ATTR_ARRAY2 | ATTR_FUNCTION)) != 0) return false;
    if ((reference.uses & use_apply) == 0) return true;
    if (entry.attr & (ATTR_ARRAY1 | ATTR_ARRAY2)) return true;
    if ((entry.attr & ATTR_FUNCTION) == 0) return false;
    const auto& function = entry.payload.function;
    return function.is_user == 0 && without_side_effects(reference, function.func.builtin);
}

void start_binding(NameBinding& binding, uintptr_t changes) {
    static const Quill_entry* const no_storage = nullptr;
    binding.changes = changes;
    binding.storage_place = &no_storage;
}

}  // namespace quill
