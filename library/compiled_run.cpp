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

// Replaces the count values at top - count by the value of the entry found
// for the name applied to them (a built-in without side effects or an
// array, as find_names made sure); false when the evaluator must take over,
// also for an argument that is not finite (see emit_tree).
[[gnu::always_inline]] inline bool apply_entry(const Quill_entry* entry, intptr_t count, double*& top) {
    double* arguments = top - count;
    for (intptr_t k = 0; k < count; ++k)
        if (!std::isfinite(arguments[k])) return false;
    double value;
    if (entry->attr & ATTR_FUNCTION) {
        const auto& function = entry->payload.function;
        if (function.arg_count != count || call_builtin(function.func.builtin, arguments, value) != 0) return false;
    } else {
        const bool two_dimensional = (entry->attr & ATTR_ARRAY2) != 0;
        if (count != (two_dimensional ? 2 : 1)) return false;
        const intptr_t position = element_index(*entry, two_dimensional, arguments);
        if (position < 0) return false;
        value = entry->payload.array.data[position];
    }
    *arguments = value;
    top = arguments + 1;
    return true;
}

// A routine called on a value in place (see routine_of): the argument and
// the result must be finite, as the body and the evaluator test them.
[[gnu::always_inline]] inline bool call_routine(Routine routine, double& value) {
    if (!std::isfinite(value)) return false;
    const double result = routine(value);
    if (!std::isfinite(result)) return false;
    value = result;
    return true;
}

// Whether an entry can serve every use the instructions make of its name:
// read as an operand (a variable or a constant), applied (a built-in without
// side effects, or an array). The evaluator refuses the rest as it reaches them.
bool serves(const Quill_entry& entry, NameReference& reference) {
    if ((reference.uses & use_value) && (entry.attr & (ATTR_ARRAY1 | ATTR_ARRAY2 | ATTR_FUNCTION)) != 0) return false;
    if ((reference.uses & use_apply) == 0) return true;
    if (entry.attr & (ATTR_ARRAY1 | ATTR_ARRAY2)) return true;
    if ((entry.attr & ATTR_FUNCTION) == 0) return false;
    const auto& function = entry.payload.function;
    return function.is_user == 0 && without_side_effects(reference, function.func.builtin);
}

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

// apply_operator for one kind known when compiling: a + b into a. False
// where apply_operator gives a result code. Written out rather than calling
// apply_operator: its inlined switch costs a few instructions per operation.
template <OperatorKind kind>
[[gnu::always_inline]] inline bool operate(double& a, double b) {
    if constexpr (kind == OP_ADD) {
        a = a + b;
    } else if constexpr (kind == OP_SUB) {
        a = a - b;
    } else if constexpr (kind == OP_MUL) {
        a = a * b;
    } else if constexpr (kind == OP_DIV) {
        if (b == 0.0) return false;
        a = a / b;
    } else if constexpr (kind == OP_LT) {
        a = a < b ? 1.0 : 0.0;
    } else if constexpr (kind == OP_GT) {
        a = a > b ? 1.0 : 0.0;
    } else if constexpr (kind == OP_LE) {
        a = a <= b ? 1.0 : 0.0;
    } else if constexpr (kind == OP_GE) {
        a = a >= b ? 1.0 : 0.0;
    } else if constexpr (kind == OP_EQ) {
        a = a == b ? 1.0 : 0.0;
    } else if constexpr (kind == OP_NE) {
        a = a == b ? 0.0 : 1.0;
    } else {
        static_assert(kind == OP_MOD);
        if (b == 0.0) return false;
        if (!whole_remainder(a, b, a)) {
            // fmod of an infinity sets errno: reading performs it in its own
            // order among the other calls, so the reader takes it.
            if (!std::isfinite(a)) return false;
            a = std::fmod(a, b);
        }
    }
    return true;
}

// operate<OP_MOD> for a divisor that the compiler found to be a whole
// number, not 0 (exact_whole): whole_remainder's own steps for the dividend
// only, and operate<OP_MOD> itself for any other dividend.
[[gnu::always_inline]] inline bool remainder_by_whole(double& a, double b) {
    if (std::fabs(a) < exact_whole_limit) {
        const auto whole_a = static_cast<int64_t>(a);
        if (static_cast<double>(whole_a) == a) {
            const int64_t r = whole_a % static_cast<int64_t>(b);
            a = r == 0 ? std::copysign(0.0, a) : static_cast<double>(r);
            return true;
        }
    }
    return operate<OP_MOD>(a, b);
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
        case Code::constant:
            *top++ = in->constant;
            break;
        case Code::value:
            *top++ = found[in->name]->payload.value;
            break;
        case Code::apply:
            if (!apply_entry(found[in->name], in->detail, top)) return false;
            break;
        case Code::apply_value:
            *top++ = found[in->operand]->payload.value;
            if (!apply_entry(found[in->name], 1, top)) return false;
            break;
        case Code::routine:
            if (!call_routine(in->routine, top[-1])) return false;
            break;
        case Code::routine_value:
            *top = found[in->operand]->payload.value;
            if (!call_routine(in->routine, *top)) return false;
            ++top;
            break;
        case Code::routine_of_two: {
            const double a = top[-2];
            const double b = top[-1];
            if (!std::isfinite(a) || !std::isfinite(b)) return false;
            const double result = in->routine_of_two(a, b);
            if (!std::isfinite(result)) return false;
            top[-2] = result;
            --top;
            break;
        }
        case Code::negate:
            top[-1] = -top[-1];
            break;
        case Code::logical_not:
            top[-1] = top[-1] == 0.0 ? 1.0 : 0.0;
            break;
        case Code::binary:
            if (apply_operator(static_cast<OperatorKind>(in->detail), top[-2], top[-1], top[-2]) != 0) return false;
            --top;
            break;
        case Code::binary_constant:
            if (apply_operator(static_cast<OperatorKind>(in->detail), top[-1], in->constant, top[-1]) != 0)
                return false;
            break;
        case Code::binary_value:
            if (apply_operator(static_cast<OperatorKind>(in->detail), top[-1], found[in->name]->payload.value,
                               top[-1]) != 0)
                return false;
            break;
        case Code::binary_values:
            if (apply_operator(static_cast<OperatorKind>(in->detail), found[in->operand]->payload.value,
                               found[in->name]->payload.value, *top) != 0)
                return false;
            ++top;
            break;
        case Code::binary_value_constant:
            if (apply_operator(static_cast<OperatorKind>(in->detail), found[in->operand]->payload.value, in->constant,
                               *top) != 0)
                return false;
            ++top;
            break;
// The five instructions of an operator with an arithmetic of its own.
#define QUILL_OPERATOR_CASES(CODE, KIND)                                                \
        case Code::CODE:                                                                \
            if (!operate<KIND>(top[-2], top[-1])) return false;                         \
            --top;                                                                      \
            break;                                                                      \
        case Code::CODE##_constant:                                                     \
            if (!operate<KIND>(top[-1], in->constant)) return false;                    \
            break;                                                                      \
        case Code::CODE##_value:                                                        \
            if (!operate<KIND>(top[-1], found[in->name]->payload.value)) return false;  \
            break;                                                                      \
        case Code::CODE##_values:                                                       \
            *top = found[in->operand]->payload.value;                                   \
            if (!operate<KIND>(*top, found[in->name]->payload.value)) return false;     \
            ++top;                                                                      \
            break;                                                                      \
        case Code::CODE##_value_constant:                                               \
            *top = found[in->operand]->payload.value;                                   \
            if (!operate<KIND>(*top, in->constant)) return false;                       \
            ++top;                                                                      \
            break;
        QUILL_OPERATOR_CASES(add, OP_ADD)
        QUILL_OPERATOR_CASES(subtract, OP_SUB)
        QUILL_OPERATOR_CASES(multiply, OP_MUL)
        QUILL_OPERATOR_CASES(divide, OP_DIV)
        QUILL_OPERATOR_CASES(remainder, OP_MOD)
        QUILL_OPERATOR_CASES(less, OP_LT)
        QUILL_OPERATOR_CASES(greater, OP_GT)
        QUILL_OPERATOR_CASES(less_equal, OP_LE)
        QUILL_OPERATOR_CASES(greater_equal, OP_GE)
        QUILL_OPERATOR_CASES(equal, OP_EQ)
        QUILL_OPERATOR_CASES(not_equal, OP_NE)
#undef QUILL_OPERATOR_CASES
        case Code::remainder_whole:
            if (!remainder_by_whole(top[-1], in->constant)) return false;
            break;
        case Code::remainder_value_whole:
            *top = found[in->operand]->payload.value;
            if (!remainder_by_whole(*top, in->constant)) return false;
            ++top;
            break;
        case Code::check_finite:
            if (!std::isfinite(top[-1])) return false;
            break;
        case Code::stop:
            if (compiled.found_routines) errno = 0;
            return true;
        default:
            __builtin_unreachable();  // the compiler makes no other code; no range test per dispatch
        }
    }
}

void leave_context(Quill_context* context, const char* text, const CompiledExpression& compiled, double value) {
    context->expr_text = text + compiled.value_offset;
    context->cursor = text + compiled.text_length;
    context->paren_depth = 0;
    context->result = value;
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
