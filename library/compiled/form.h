// form.h - what a compiled form holds: the instructions, the names they
// use and what the last run found for them. The compiler (compiler.cpp)
// writes it, the instruction loop (run.cpp) runs it; nobody outside this
// folder looks inside (expression.h is their interface).
#pragma once

#include <cstdint>

#include "compiled/binding.h"
#include "compiled/expression.h"
#include "compiled/instructions.h"
#include "quill.h"

namespace quill {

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
    // The names as the last run found them, good for the next run in the
    // same context while the binding holds (binding.h).
    const Quill_entry** found;      // by name; null for a name only assigned to that is missing
    const Quill_context* found_in;  // null: look again
    NameBinding bound;
    // Whether the instructions call a routine: a run that succeeds leaves
    // errno 0 then, as the bodies' protocol does.
    bool found_routines;
    // Whether a constant was rounded when it was computed (0.1, 1/3), and
    // under which mode: the form serves only under that mode (rounding.h).
    bool rounding_matters;
    unsigned rounding;
};

// The context as a successful run of a form of text leaves it, value being
// what the form gave (an assignment's assigned value).
inline void leave_context(Quill_context* context, const char* text, const CompiledExpression& compiled, double value) {
    context->expr_text = text + compiled.value_offset;
    context->cursor = text + compiled.text_length;
    context->paren_depth = 0;
    context->result = value;
}

}  // namespace quill
