// expression.h - the compiled layer's interface: compiled forms of the
// texts a thread's hosts evaluate again (cache.h) and of a BASIC program's
// expressions and assignments, which the records run and the program's
// stream copies (basic/stream.h).
//
// A text is read once into postfix instructions (instructions.h): numbers
// and character constants converted, operations on two constants performed,
// names stripped of white space, operators in the order that the
// evaluator's precedence passes apply them. The table may change between two
// evaluations, so a run finds its names before its first instruction: the
// entries the last run found serve again while the binding holds
// (binding.h), and each name remembers where it was found last, which
// usually saves the search.
// A built-in found to be a C library routine alone (routine_of) is called as
// that routine, without the errno protocol of its body.
//
// The compiled form covers only what has no side effects: no host functions,
// no rnd and no character memory. At the first sign of anything it does not
// cover (a failure of any kind, a name that is not there or is of another
// kind, nesting beyond paren_limit) it gives up without having changed
// anything, and the caller evaluates the text, which then gives exactly the
// value or result code that it always gives. Values that the compiled form
// does give are bit for bit those of the text: the same operations on the
// same operands, only without reading the text again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quill.h"

namespace quill {

struct CompiledExpression;
struct InstructionWriter;
struct NameReference;

enum class CompileResult {
    compiled,
    not_covered,   // evaluate the text each time
    out_of_memory,
};

// Where a compiled form is kept. By default each form is a heap block of its
// own that release_compiled frees; a caller that keeps many forms for as
// long as it keeps its own memory may hand out that memory instead (aligned
// for any record) and never calls release_compiled on those forms.
struct CompileMemory {
    void* (*take)(void* owner, size_t size);  // nullptr when memory runs out
    void* owner;
};

// Compiles an expression text as evaluate_text reads it.
CompileResult compile_expression(const char* text, CompiledExpression** out);
CompileResult compile_expression(const char* text, CompiledExpression** out, const CompileMemory& memory);

// Compiles "target = expression" as assign reads it, for a scalar target or
// an array element.
CompileResult compile_assignment(const char* text, CompiledExpression** out);
CompileResult compile_assignment(const char* text, CompiledExpression** out, const CompileMemory& memory);

// Compiles count comma-separated values as Quill_getargs reads them from
// text (in_parens false: the last value ends at a comma or the end of the
// text) or as Quill_get_parenargs reads them after its "(" (in_parens true:
// the last value ends at the ")" that closes the list).
CompileResult compile_values(const char* text, intptr_t count, bool in_parens, CompiledExpression** out);

void release_compiled(CompiledExpression* compiled);

// Whether the form may run under the rounding mode in force now: false when
// it holds a constant rounded under another mode (rounding.h).
bool serves_current_rounding(const CompiledExpression& compiled);

// The bytes a compiled form holds, for callers that keep many of them.
size_t compiled_size(const CompiledExpression& compiled);

// Evaluates a compiled expression of text. True with *value and the context
// as evaluate_text leaves it after a success; false when the text must be
// evaluated instead (nothing has been changed).
bool evaluate_compiled(Quill_context* context, CompiledExpression& compiled, const char* text, double* value);

// A form that is one constant and nothing else (the usual data item): its
// value, and the least paren_limit under which evaluate_compiled gives it.
// A caller that checks that limit may take the value and leave the context
// with leave_constant instead of running the form; false for any other form,
// and for a constant that depends on the rounding mode.
bool constant_of(const CompiledExpression& compiled, double* value, intptr_t* least_limit);

// The context as evaluate_compiled leaves it after giving value for a text
// of length bytes that holds no assignment.
inline void leave_constant(Quill_context* context, const char* text, intptr_t length, double value) {
    context->expr_text = text;
    context->cursor = text + length;
    context->paren_depth = 0;
    context->result = value;
}

// The length of the text a form was compiled from, as the run's cursor ends.
intptr_t compiled_text_length(const CompiledExpression& compiled);

// Evaluates compiled values of text into values. True with the values and
// the context (cursor on the byte where the last value ended, paren_depth
// 0, result the last value that was not empty) as the scanner leaves them;
// false when the text must be read instead (nothing has been changed).
bool evaluate_compiled_values(Quill_context* context, CompiledExpression& compiled, const char* text,
                              double* values);

// Performs a compiled assignment of text. True when it is done, with the
// context as assign leaves it; false when assign must perform it instead
// (nothing has been changed).
bool assign_compiled(Quill_context* context, CompiledExpression& compiled, const char* text);

// Whether a compiled assignment writes a scalar (its target has no indexes).
bool assigns_scalar(const CompiledExpression& compiled);

// The entry that the last successful assign_compiled of a scalar wrote.
Quill_entry* assigned_entry(const CompiledExpression& compiled);

// What a prepared program's stream (basic/stream.h) asks of the forms it
// lays out; it does not look inside them.

// The form's instructions but its stop, written as the stream runs them:
// names numbered from first_name on, a name's built-in applied (its routine
// is what a run of the form itself found), two names' values and the element
// of both in one instruction, a whole divisor's inverse kept beside it.
void copy_instructions(const CompiledExpression& compiled, intptr_t first_name, InstructionWriter& out);

intptr_t name_count_of(const CompiledExpression& compiled);
NameReference& name_of(CompiledExpression& compiled, intptr_t k);
// Which of its names an assignment writes; -1 for an expression.
intptr_t assigned_name(const CompiledExpression& compiled);
// How many indexes an assignment's target has (0 for a scalar).
intptr_t index_count_of(const CompiledExpression& compiled);
// Whether a constant of the form was rounded (serves_current_rounding).
bool depends_on_rounding(const CompiledExpression& compiled);
// Whether the form may run under the host's paren_limit and the rounding
// mode now: every run of a form asks this first.
bool serves_settings(const CompiledExpression& compiled, intptr_t paren_limit);

// Where a successful run of a form of text leaves the context's expr_text
// and cursor.
struct TextLeft {
    const char* expr_text;
    const char* cursor;
};
TextLeft text_left(const CompiledExpression& compiled, const char* text);

inline void leave_context(Quill_context* context, const TextLeft& left, double value) {
    context->expr_text = left.expr_text;
    context->cursor = left.cursor;
    context->paren_depth = 0;
    context->result = value;
}

}  // namespace quill
