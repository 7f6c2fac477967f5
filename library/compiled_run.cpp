// compiled_run.cpp - running compiled forms (compiled_form.h): the names
// found once before the first instruction, then one loop over the
// instructions. Whatever the loop cannot do exactly as the reader does, it
// leaves to the reader, having changed nothing.

#include <cerrno>
#include <cmath>
#include <cstring>

#include "builtin_functions.h"
#include "builtin_table.h"
#include "compiled_expression.h"
#include "compiled_form.h"
#include "name_table.h"
#include "operators.h"
#include "instruction_cases.h"
#include "rounding.h"

namespace quill {
namespace {

// A name of the table, found through its hint.
Quill_entry* look_up(Quill_context* context, NameReference& reference) {
    return find_hinted(context, reference.hinted);
}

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

namespace {

// Finds every name the instructions use, before the first of them runs;
// false when one is missing or cannot serve.
[[gnu::noinline]] bool find_names(Quill_context* context, CompiledExpression& compiled, uintptr_t changes) {
    compiled.found_in = nullptr;
    compiled.found_bucket = -1;
    for (intptr_t k = 0; k < compiled.name_count; ++k) {
        NameReference& reference = compiled.names[k];
        compiled.found[k] = nullptr;
        if (reference.uses == use_none) {
            // An assignment's target only: found now too, so that no run
            // looks for it after its instructions. It may be missing (the
            // assignment then makes it, which changes the table) or of a
            // kind that the assignment checks when it writes.
            if (k != compiled.target) continue;
            const Quill_entry* target = look_up(context, reference);
            compiled.found[k] = target;
            if (target != nullptr) compiled.found_bucket = reference.hinted.bucket;
            continue;
        }
        const Quill_entry* entry = look_up(context, reference);
        if (entry == nullptr || !serves(*entry, reference)) return false;
        compiled.found[k] = entry;
        compiled.found_bucket = reference.hinted.bucket;
    }
    // A built-in that is a routine alone is called as such (serves made sure
    // that a function found here is a built-in); any other entry goes back to
    // apply.
    compiled.found_routines = false;
    for (intptr_t k = 0; k < compiled.instruction_count; ++k) {
        Instruction& in = compiled.instructions[k];
        const bool on_value = in.code == Code::apply_value || in.code == Code::routine_value;
        if (!on_value && in.code != Code::apply && in.code != Code::routine && in.code != Code::routine_of_two)
            continue;
        const Quill_entry& entry = *compiled.found[in.name];
        const bool function = (entry.attr & ATTR_FUNCTION) != 0 && entry.payload.function.arg_count == in.detail;
        const Quill_builtin_function body = function ? entry.payload.function.func.builtin : nullptr;
        if (in.detail == 1 && body != nullptr && routine_of(body) != nullptr) {
            in.code = on_value ? Code::routine_value : Code::routine;
            in.routine = routine_of(body);
        } else if (in.detail == 2 && body != nullptr && routine_of_two(body) != nullptr) {
            in.code = Code::routine_of_two;
            in.routine_of_two = routine_of_two(body);
        } else {
            in.code = on_value ? Code::apply_value : Code::apply;
            continue;
        }
        compiled.found_routines = true;
    }
    if (compiled.found_bucket >= 0) compiled.found_storage = context->buckets[compiled.found_bucket].entries;
    compiled.found_in = context;
    compiled.found_at_change = changes;
    return true;
}

// Whether the names found by the last run are still where it found them.
inline bool still_found(const Quill_context* context, const CompiledExpression& compiled, uintptr_t changes) {
    return compiled.found_in == context && compiled.found_at_change == changes &&
           (compiled.found_bucket < 0 || context->buckets[compiled.found_bucket].entries == compiled.found_storage);
}

// Runs the instructions; the values they leave are stack[0] .. on success.
// Inlined into its three callers: most texts are a handful of instructions,
// and a call would cost a good part of them.
[[gnu::always_inline]] inline bool run(Quill_context* context, CompiledExpression& compiled, double* stack) {
    if (compiled.entry_depth >= context->paren_limit &&
        (compiled.deepest > context->paren_limit || !serves_current_rounding(compiled)))
        return false;
    const uintptr_t changes = table_changes.load(std::memory_order_relaxed);
    if (!still_found(context, compiled, changes) && !find_names(context, compiled, changes)) return false;
    const Quill_entry* const* found = compiled.found;
    double* top = stack;
    for (const Instruction* in = compiled.instructions;; ++in) {
        switch (in->code) {
#define QUILL_CASE(code) case Code::code:
#define QUILL_NEXT break
        QUILL_EXPRESSION_CASES(return false)
#undef QUILL_CASE
#undef QUILL_NEXT
        case Code::stop:
            if (compiled.found_routines) errno = 0;
            return true;
        default:
            __builtin_unreachable();  // the compiler makes no other code; no range test per dispatch
        }
    }
}

}  // namespace

bool serves_current_rounding(const CompiledExpression& compiled) {
    return !compiled.rounding_matters || current_rounding() == compiled.rounding;
}

bool evaluate_compiled(Quill_context* context, CompiledExpression& compiled, const char* text, double* value) {
    double stack[max_stack];
    if (!run(context, compiled, stack)) return false;
    *value = stack[0];
    leave_context(context, text, compiled, *value);
    return true;
}

bool constant_of(const CompiledExpression& compiled, double* value, intptr_t* least_limit) {
    // A run of such a form finds no names, calls nothing and cannot fail
    // once it is past the nesting test: its value is the constant.
    if (compiled.instruction_count != 2 || compiled.instructions[0].code != Code::constant ||
        compiled.instructions[1].code != Code::stop || compiled.name_count != 0 || compiled.target >= 0 || compiled.value_offset != 0 ||
        compiled.rounding_matters)
        return false;
    *value = compiled.instructions[0].constant;
    *least_limit = compiled.deepest;
    return true;
}

intptr_t compiled_text_length(const CompiledExpression& compiled) { return compiled.text_length; }

bool evaluate_compiled_values(Quill_context* context, CompiledExpression& compiled, const char* text,
                              double* values) {
    double stack[max_stack];
    if (!run(context, compiled, stack)) return false;
    std::memcpy(values, stack, static_cast<size_t>(compiled.value_count) * sizeof(double));
    context->cursor = text + compiled.text_length;
    context->paren_depth = 0;
    if (compiled.last_given >= 0) context->result = stack[compiled.last_given];
    return true;
}

bool assign_compiled(Quill_context* context, CompiledExpression& compiled, const char* text) {
    double stack[max_stack];
    if (!run(context, compiled, stack)) return false;
    // Found with the other names (find_names): nothing the instructions do
    // can change the table.
    auto* entry = const_cast<Quill_entry*>(compiled.found[compiled.target]);
    if (entry == nullptr) return false;
    const double value = stack[compiled.index_count];
    if (compiled.index_count == 0) {
        double* target = assignment_target(entry, ATTR_SCALAR, -1);
        if (target == nullptr) return false;
        *target = value;
    } else {
        // The target's kind follows from how many indexes the text gives it.
        const bool two_dimensional = compiled.index_count == 2;
        if ((entry->attr & (two_dimensional ? ATTR_ARRAY2 : ATTR_ARRAY1)) == 0) return false;
        const intptr_t position = element_index(*entry, two_dimensional, stack);
        if (position < 0) return false;
        entry->payload.array.data[position] = value;
    }
    leave_context(context, text, compiled, value);
    return true;
}

bool assigns_scalar(const CompiledExpression& compiled) { return compiled.target >= 0 && compiled.index_count == 0; }

Quill_entry* assigned_entry(const CompiledExpression& compiled) {
    return const_cast<Quill_entry*>(compiled.found[compiled.target]);
}

}  // namespace quill
