// run.cpp - running compiled forms (form.h): the names bound once before
// the first instruction, then one loop over the instructions. Whatever the
// loop cannot do exactly as the reader does, it leaves to the reader, having
// changed nothing. Also what a prepared program's stream asks of a form.

#include <cerrno>
#include <cmath>
#include <cstring>

#include "builtin_functions.h"
#include "builtin_table.h"
#include "compiled/expression.h"
#include "compiled/form.h"
#include "name_table.h"
#include "operators.h"
#include "compiled/instruction_cases.h"
#include "rounding.h"

namespace quill {
bool serves_settings(const CompiledExpression& compiled, intptr_t paren_limit) {
    return compiled.entry_depth < paren_limit ||
           (compiled.deepest <= paren_limit && serves_current_rounding(compiled));
}

namespace {

// Finds every name the instructions use, before the first of them runs;
// false when one is missing or cannot serve.
[[gnu::noinline]] bool find_names(Quill_context* context, CompiledExpression& compiled, uintptr_t changes) {
    compiled.found_in = nullptr;
    start_binding(compiled.bound, changes);
    for (intptr_t k = 0; k < compiled.name_count; ++k) {
        NameReference& reference = compiled.names[k];
        compiled.found[k] = nullptr;
        // A name only assigned to is the target, found now too so that no
        // run looks for it after its instructions. It may be missing (the
        // assignment then makes it, which changes the table) or of a kind
        // that the assignment checks when it writes.
        if (reference.uses == use_none && k != compiled.target) continue;
        const Quill_entry* entry = bind_name(context, reference, compiled.bound);
        if (entry == nullptr && reference.uses != use_none) return false;
        compiled.found[k] = entry;
    }
    finish_binding(compiled.bound);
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
    compiled.found_in = context;
    return true;
}

// Runs the instructions; the values they leave are stack[0] .. on success.
// Inlined into its three callers: most texts are a handful of instructions,
// and a call would cost a good part of them.
[[gnu::always_inline]] inline bool run(Quill_context* context, CompiledExpression& compiled, double* stack) {
    if (!serves_settings(compiled, context->paren_limit)) return false;
    // A form without names (a text of constants) has nothing to find.
    if (compiled.name_count != 0 && (compiled.found_in != context || !still_bound(compiled.bound)) &&
        !find_names(context, compiled, table_changes.load(std::memory_order_relaxed)))
        return false;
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
    // The target's kind follows from how many indexes the text gives it.
    if (compiled.index_count == 0 ? !store_scalar(entry, value)
                                  : !store_element(entry, compiled.index_count == 2, stack, value))
        return false;
    leave_context(context, text, compiled, value);
    return true;
}

namespace {

// A remainder by a whole constant within 32 bits, whose quotient comes from
// the divisor's inverse.
bool takes_inverse(const Instruction& in) {
    return (in.code == Code::remainder_whole || in.code == Code::remainder_value_whole) &&
           std::fabs(in.constant) < whole32_limit;
}

}  // namespace

void copy_instructions(const CompiledExpression& compiled, intptr_t first_name, InstructionWriter& out) {
    const Instruction* code = compiled.instructions;
    const intptr_t count = compiled.instruction_count - 1;  // all but stop
    const auto base = static_cast<uint16_t>(first_name);
    for (intptr_t k = 0; k < count; ++k) {
        Instruction in = code[k];
        if (in.code == Code::routine || in.code == Code::routine_of_two) in.code = Code::apply;
        if (in.code == Code::routine_value) in.code = Code::apply_value;
        in.name = static_cast<uint16_t>(in.name + base);
        in.operand = static_cast<uint16_t>(in.operand + base);
        if (in.code == Code::value && k + 2 < count && code[k + 1].code == Code::value &&
            (code[k + 2].code == Code::apply || code[k + 2].code == Code::routine_of_two) &&
            code[k + 2].detail == 2) {
            const uint16_t first = in.name;
            in = Instruction{};
            in.code = Code::apply_values;
            in.name = static_cast<uint16_t>(code[k + 2].name + base);
            in.operand = first;
            in.at.target = code[k + 1].name + base;
            k += 2;
        }
        if (!takes_inverse(in)) {
            out.put(in);
            continue;
        }
        in.code = in.code == Code::remainder_whole ? Code::remainder_whole_inverse : Code::remainder_value_whole_inverse;
        out.put(in);
        Instruction inverse{};
        inverse.code = Code::data;
        inverse.constant = 1.0 / in.constant;
        out.put_slot(inverse);
    }
}

intptr_t name_count_of(const CompiledExpression& compiled) { return compiled.name_count; }

NameReference& name_of(CompiledExpression& compiled, intptr_t k) { return compiled.names[k]; }

intptr_t assigned_name(const CompiledExpression& compiled) { return compiled.target; }

intptr_t index_count_of(const CompiledExpression& compiled) { return compiled.index_count; }

bool depends_on_rounding(const CompiledExpression& compiled) { return compiled.rounding_matters; }

TextLeft text_left(const CompiledExpression& compiled, const char* text) {
    return TextLeft{text + compiled.value_offset, text + compiled.text_length};
}

bool assigns_scalar(const CompiledExpression& compiled) { return compiled.target >= 0 && compiled.index_count == 0; }

Quill_entry* assigned_entry(const CompiledExpression& compiled) {
    return const_cast<Quill_entry*>(compiled.found[compiled.target]);
}

}  // namespace quill
