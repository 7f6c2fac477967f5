// compiled_form.h - what a compiled form holds: the instructions, the
// names they use and what the last run found for them. The compiler
// (expression_compiler.cpp) writes it, the instruction loop
// (compiled_run.cpp) runs it; nobody else looks inside.
#pragma once

#include <cstdint>

#include "builtin_functions.h"
#include "compiled_expression.h"
#include "name_table.h"
#include "operators.h"
#include "quill.h"

namespace quill {

// The deepest stack a form may use; deeper texts are evaluated as text.
constexpr intptr_t max_stack = 32;

enum class Code : uint8_t {
    constant,       // pushes the constant
    value,          // pushes the value of a scalar variable or a constant
    apply,          // replaces its arguments by a built-in's result or an element
    apply_value,    // pushes a built-in's result or an element for one name's value
    // What find_names makes of the two above where the name is a built-in
    // that is a routine alone (routine_of): a call of the routine.
    routine,
    routine_value,
    routine_of_two,
    negate,         // a sign
    logical_not,
    // Operators come in fives: the right operand on the stack, in the
    // instruction's constant, or a name's value; or both operands read by
    // the operator itself, two names' values or a name's value and the
    // constant. The commonest have instructions of their own, so that one
    // dispatch selects the arithmetic; binary covers every kind (in detail)
    // through apply_operator.
    binary,
    binary_constant,
    binary_value,
    binary_values,
    binary_value_constant,
    add,
    add_constant,
    add_value,
    add_values,
    add_value_constant,
    subtract,
    subtract_constant,
    subtract_value,
    subtract_values,
    subtract_value_constant,
    multiply,
    multiply_constant,
    multiply_value,
    multiply_values,
    multiply_value_constant,
    divide,
    divide_constant,
    divide_value,
    divide_values,
    divide_value_constant,
    remainder,
    remainder_constant,
    remainder_value,
    remainder_values,
    remainder_value_constant,
    // Comparisons give 1 or 0, always finite: the end of their level needs
    // no test.
    less,
    less_constant,
    less_value,
    less_values,
    less_value_constant,
    greater,
    greater_constant,
    greater_value,
    greater_values,
    greater_value_constant,
    less_equal,
    less_equal_constant,
    less_equal_value,
    less_equal_values,
    less_equal_value_constant,
    greater_equal,
    greater_equal_constant,
    greater_equal_value,
    greater_equal_values,
    greater_equal_value_constant,
    equal,
    equal_constant,
    equal_value,
    equal_values,
    equal_value_constant,
    not_equal,
    not_equal_constant,
    not_equal_value,
    not_equal_values,
    not_equal_value_constant,
    // A remainder by a constant that is a whole number, not 0 and below 2^53
    // in magnitude: the shortcut for whole numbers tests only the dividend.
    remainder_whole,
    remainder_value_whole,
    check_finite,  // the end of a level: a value that is not finite fails it
    stop,          // the last instruction: the run's loop needs no test of its own
    // Only in a prepared program's stream (basic/stream.h), never in a form.
    record,              // runs the statement as a record (and on as records)
    poll,                // the host's poll before a statement; at.statement
    store_scalar,        // stores the value in name's scalar; at.statement
    store_element,       // stores the value above detail indexes in name's element; at.statement
    jump,                // at.target
    jump_if_zero,        // if: takes the condition; at.target, at.statement
    jump_unless_zero,    // break with a condition; at.target, at.statement
    next,                // name: the loop variable; at.target: the loop's first statement
    data,                // never run: what the instruction before it needs (its data, or at)
    gosub,               // at.target, at.statement
    return_from_gosub,   // at.statement
    check_gosub_open,    // a return with a condition: the gosub stack first; at.statement
    return_unless_zero,  // at.statement
    end,
    end_unless_zero,  // at.statement
    read,             // at.statement
    restore,          // at.target: the data item
    finish,           // after the last statement
    // An if whose condition ends in a comparison: the comparison in one of
    // the first four of its forms, then the jump when it gives 0 (at); the
    // constant form keeps at in the data instruction after it.
    less_jump,
    less_constant_jump,
    less_value_jump,
    less_values_jump,
    greater_jump,
    greater_constant_jump,
    greater_value_jump,
    greater_values_jump,
    less_equal_jump,
    less_equal_constant_jump,
    less_equal_value_jump,
    less_equal_values_jump,
    greater_equal_jump,
    greater_equal_constant_jump,
    greater_equal_value_jump,
    greater_equal_values_jump,
    equal_jump,
    equal_constant_jump,
    equal_value_jump,
    equal_values_jump,
    not_equal_jump,
    not_equal_constant_jump,
    not_equal_value_jump,
    not_equal_values_jump,
    // apply of a name to two names' values (a two-dimensional element): the
    // second name in at.target.
    apply_values,
    // A for: stores the start in name's scalar, then the loop's limit and
    // step and the head's test; at.statement, and the data after it holds
    // the loop's exit in at.target.
    for_start,
    // A next when the host polls: it polls for its loop head before the
    // head's test, as next does.
    next_polled,
    // remainder_whole and remainder_value_whole with the divisor's inverse
    // in the data instruction after them, computed once.
    remainder_whole_inverse,
    remainder_value_whole_inverse,
    // An assignment to a scalar whose value is such a remainder: the
    // remainder and the store in one (name: the target); the inverse is in
    // the data instruction after it, at.statement in the one after that.
    remainder_whole_store,
};

// emit_tree reaches an operator's other forms by adding the form to its
// first code: each five must stay in this order.
enum OperatorForm { on_stack, on_constant, on_value, on_values, on_value_constant };
constexpr bool five(Code first, Code constant, Code value, Code values, Code value_constant) {
    const int base = static_cast<int>(first);
    return static_cast<int>(constant) == base + on_constant && static_cast<int>(value) == base + on_value &&
           static_cast<int>(values) == base + on_values &&
           static_cast<int>(value_constant) == base + on_value_constant;
}
static_assert(five(Code::binary, Code::binary_constant, Code::binary_value, Code::binary_values,
                   Code::binary_value_constant) &&
              five(Code::add, Code::add_constant, Code::add_value, Code::add_values, Code::add_value_constant) &&
              five(Code::subtract, Code::subtract_constant, Code::subtract_value, Code::subtract_values,
                   Code::subtract_value_constant) &&
              five(Code::multiply, Code::multiply_constant, Code::multiply_value, Code::multiply_values,
                   Code::multiply_value_constant) &&
              five(Code::divide, Code::divide_constant, Code::divide_value, Code::divide_values,
                   Code::divide_value_constant) &&
              five(Code::remainder, Code::remainder_constant, Code::remainder_value, Code::remainder_values,
                   Code::remainder_value_constant) &&
              five(Code::less, Code::less_constant, Code::less_value, Code::less_values,
                   Code::less_value_constant) &&
              five(Code::greater, Code::greater_constant, Code::greater_value, Code::greater_values,
                   Code::greater_value_constant) &&
              five(Code::less_equal, Code::less_equal_constant, Code::less_equal_value, Code::less_equal_values,
                   Code::less_equal_value_constant) &&
              five(Code::greater_equal, Code::greater_equal_constant, Code::greater_equal_value,
                   Code::greater_equal_values, Code::greater_equal_value_constant) &&
              five(Code::equal, Code::equal_constant, Code::equal_value, Code::equal_values,
                   Code::equal_value_constant) &&
              five(Code::not_equal, Code::not_equal_constant, Code::not_equal_value, Code::not_equal_values,
                   Code::not_equal_value_constant));
// An instruction keeps its operator kind or argument count in one byte.
static_assert(OP_OR <= UINT8_MAX && QUILL_MAX_ARGUMENTS <= UINT8_MAX);

struct Instruction {
    Code code;
    uint8_t detail;    // operator kind (binary) or argument count (apply)
    uint16_t name;     // index into the names (value, apply, an operator's right operand)
    uint16_t operand;  // the name whose value the instruction reads itself (_value applies, the
                       // left operand of _values and _value_constant operators)
    union {
        double constant;
        Routine routine;  // set by find_names
        RoutineOfTwo routine_of_two;
        // Only in a prepared program's stream (basic/stream.h), whose own
        // instructions jump and name their statement.
        struct {
            int32_t target;
            int32_t statement;
        } at;
        const void* data;
    };
};
static_assert(sizeof(Instruction) == 16);

// How the instructions use a name, which the run checks once before the first
// instruction: the table cannot change while a compiled form runs (it calls
// no host function), so an entry found then serves every instruction.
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

struct CompiledExpression {
    intptr_t instruction_count;
    intptr_t name_count;
    // The deepest paren_depth that a grouping parenthesis reaches; the
    // evaluator refuses it when paren_limit is smaller.
    intptr_t deepest;
    // deepest, or INTPTR_MAX when the form must also check the rounding mode:
    // one comparison with paren_limit on the way in (at or above the limit)
    // serves both, whatever limit the host sets.
    intptr_t entry_depth;
    intptr_t text_length;
    // Assignments: the target's name (-1 for an expression), how many
    // indexes the code leaves below the value, and where the right-hand side
    // begins in the text.
    intptr_t target;
    intptr_t index_count;
    intptr_t value_offset;
    // Lists of values: how many the code leaves, and which is the last that
    // is not empty (-1 for none), whose value the scanner leaves in result.
    intptr_t value_count;
    intptr_t last_given;
    Instruction* instructions;
    NameReference* names;
    // The names as the last run found them, good for the next run as long as
    // it has the same context and no table has changed shape since (see
    // table_changes). A host that copies another context's record into the
    // same place without calling us is noticed too: the bucket of the last
    // name found then holds other storage. Records that share some buckets
    // through Quill_copy_paraminfo and are swapped with memcpy are not:
    // moving records is not supported (quill.h says so).
    const Quill_entry** found;      // by name; null for a name only assigned to that is missing
    const Quill_context* found_in;  // null: look again
    uintptr_t found_at_change;
    intptr_t found_bucket;  // -1 when no name was looked up
    const Quill_entry* found_storage;
    // Whether the instructions call a routine: a run that succeeds leaves
    // errno 0 then, as the bodies' protocol does.
    bool found_routines;
    // Whether a constant was rounded when it was computed (0.1, 1/3), and
    // under which mode: the form serves only under that mode (rounding.h).
    bool rounding_matters;
    unsigned rounding;
};

// Whether an entry can serve every use the instructions make of a name
// (read as an operand, applied to a list).
bool serves(const Quill_entry& entry, NameReference& reference);

// The context as a successful run of a form of text leaves it, value being
// what the form gave (an assignment's assigned value).
inline void leave_context(Quill_context* context, const char* text, const CompiledExpression& compiled, double value) {
    context->expr_text = text + compiled.value_offset;
    context->cursor = text + compiled.text_length;
    context->paren_depth = 0;
    context->result = value;
}

}  // namespace quill
