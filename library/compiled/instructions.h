// instructions.h - the instruction set, named once: every code with the
// slots that follow it, whether and where it jumps, and the form an if
// takes when it ends the condition. The enum, the stream's label table and
// its loop's skips are generated from this list; adding an instruction is
// one line here and its case.
#pragma once

#include <cstddef>
#include <cstdint>

#include "builtin_functions.h"
#include "operators.h"
#include "quill.h"

// X(code, slots, jumps, if_jump)
//   slots    data instructions after it that are its own (a constant, a
//            target, a loop) and that the run passes over;
//   jumps    where its target is: no, own (its at.target) or slot (the
//            at.target of its first slot); a statement index until the
//            stream links it to an instruction;
//   if_jump  the code an if takes when this one ends its condition (the
//            comparison and the jump in one), or none.
//
// The codes a compiled form may hold. An operator comes in five forms, in
// this order (OperatorForm): the right operand on the stack, in the
// instruction's constant, or a name's value; or both operands read by the
// operator itself, two names' values or a name's value and the constant.
// The commonest operators have fives of their own, so that one dispatch
// selects the arithmetic; binary covers every kind (in detail) through
// apply_operator. Comparisons give 1 or 0, always finite.
#define QUILL_FORM_INSTRUCTIONS(X)                                                                     \
    X(constant, 0, no, none)        /* pushes the constant */                                       \
    X(value, 0, no, none)           /* pushes the value of a scalar variable or a constant */       \
    X(apply, 0, no, none)           /* replaces its arguments by a built-in's result or an element */ \
    X(apply_value, 0, no, none)     /* pushes a built-in's result or an element for a name's value */ \
    X(routine, 0, no, none)         /* apply of a built-in that is a routine alone (routine_of) */ \
    X(routine_value, 0, no, none)                                                                   \
    X(routine_of_two, 0, no, none)                                                                  \
    X(negate, 0, no, none)                                                                          \
    X(logical_not, 0, no, none)                                                                     \
    X(binary, 0, no, none)                                                                          \
    X(binary_constant, 0, no, none)                                                                 \
    X(binary_value, 0, no, none)                                                                    \
    X(binary_values, 0, no, none)                                                                   \
    X(binary_value_constant, 0, no, none)                                                           \
    X(add, 0, no, none)                                                                             \
    X(add_constant, 0, no, none)                                                                    \
    X(add_value, 0, no, none)                                                                       \
    X(add_values, 0, no, none)                                                                      \
    X(add_value_constant, 0, no, none)                                                              \
    X(subtract, 0, no, none)                                                                        \
    X(subtract_constant, 0, no, none)                                                               \
    X(subtract_value, 0, no, none)                                                                  \
    X(subtract_values, 0, no, none)                                                                 \
    X(subtract_value_constant, 0, no, none)                                                         \
    X(multiply, 0, no, none)                                                                        \
    X(multiply_constant, 0, no, none)                                                               \
    X(multiply_value, 0, no, none)                                                                  \
    X(multiply_values, 0, no, none)                                                                 \
    X(multiply_value_constant, 0, no, none)                                                         \
    X(divide, 0, no, none)                                                                          \
    X(divide_constant, 0, no, none)                                                                 \
    X(divide_value, 0, no, none)                                                                    \
    X(divide_values, 0, no, none)                                                                   \
    X(divide_value_constant, 0, no, none)                                                           \
    X(remainder, 0, no, none)                                                                       \
    X(remainder_constant, 0, no, none)                                                              \
    X(remainder_value, 0, no, none)                                                                 \
    X(remainder_values, 0, no, none)                                                                \
    X(remainder_value_constant, 0, no, none)                                                        \
    X(less, 0, no, less_jump)                                                                       \
    X(less_constant, 0, no, less_constant_jump)                                                     \
    X(less_value, 0, no, less_value_jump)                                                           \
    X(less_values, 0, no, less_values_jump)                                                         \
    X(less_value_constant, 0, no, none)                                                             \
    X(greater, 0, no, greater_jump)                                                                 \
    X(greater_constant, 0, no, greater_constant_jump)                                               \
    X(greater_value, 0, no, greater_value_jump)                                                     \
    X(greater_values, 0, no, greater_values_jump)                                                   \
    X(greater_value_constant, 0, no, none)                                                          \
    X(less_equal, 0, no, less_equal_jump)                                                           \
    X(less_equal_constant, 0, no, less_equal_constant_jump)                                         \
    X(less_equal_value, 0, no, less_equal_value_jump)                                               \
    X(less_equal_values, 0, no, less_equal_values_jump)                                             \
    X(less_equal_value_constant, 0, no, none)                                                       \
    X(greater_equal, 0, no, greater_equal_jump)                                                     \
    X(greater_equal_constant, 0, no, greater_equal_constant_jump)                                   \
    X(greater_equal_value, 0, no, greater_equal_value_jump)                                         \
    X(greater_equal_values, 0, no, greater_equal_values_jump)                                       \
    X(greater_equal_value_constant, 0, no, none)                                                    \
    X(equal, 0, no, equal_jump)                                                                     \
    X(equal_constant, 0, no, equal_constant_jump)                                                   \
    X(equal_value, 0, no, equal_value_jump)                                                         \
    X(equal_values, 0, no, equal_values_jump)                                                       \
    X(equal_value_constant, 0, no, none)                                                            \
    X(not_equal, 0, no, not_equal_jump)                                                             \
    X(not_equal_constant, 0, no, not_equal_constant_jump)                                           \
    X(not_equal_value, 0, no, not_equal_value_jump)                                                 \
    X(not_equal_values, 0, no, not_equal_values_jump)                                               \
    X(not_equal_value_constant, 0, no, none)                                                        \
    /* A remainder by a whole constant, not 0 and below 2^53 in magnitude: */                       \
    /* the shortcut for whole numbers tests only the dividend. */                                   \
    X(remainder_whole, 0, no, none)                                                                 \
    X(remainder_value_whole, 0, no, none)                                                           \
    X(check_finite, 0, no, none)  /* the end of a level: a value that is not finite fails it */     \
    X(stop, 0, no, none)          /* the last instruction: the loop needs no test of its own */

// The codes only a prepared program's stream holds (basic/stream.h), whose
// own instructions jump and name their statement (at.statement).
#define QUILL_STREAM_INSTRUCTIONS(X)                                                                 \
    X(record, 0, no, none)            /* runs the statement as a record (and on as records) */      \
    X(poll, 0, no, none)              /* the host's poll before a statement */                      \
    X(store_scalar, 0, no, none)      /* stores the value in name's scalar */                       \
    X(store_element, 0, no, none)     /* stores the value above detail indexes in name's element */ \
    X(jump, 0, own, none)                                                                           \
    X(jump_if_zero, 0, own, none)     /* if: takes the condition */                                 \
    X(jump_unless_zero, 0, own, none) /* break with a condition */                                  \
    X(next, 1, own, none)             /* name: the loop variable; its slot: the loop */             \
    X(data, 0, no, none)              /* a slot: never run */                                       \
    X(gosub, 0, own, none)                                                                          \
    X(return_from_gosub, 0, no, none)                                                               \
    X(check_gosub_open, 0, no, none)  /* a return with a condition: the gosub stack first */        \
    X(return_unless_zero, 0, no, none)                                                              \
    X(end, 0, no, none)                                                                             \
    X(end_unless_zero, 0, no, none)                                                                 \
    X(read, 0, no, none)              /* one scalar (name) from a constant item */                  \
    X(restore, 0, no, none)           /* at.target: the data item */                                \
    X(finish, 0, no, none)            /* after the last statement */                                \
    /* An if whose condition ends in a comparison: the test and the jump */                         \
    /* when it gives 0; the constant form keeps its target in its slot. */                          \
    X(less_jump, 0, own, none)                                                                      \
    X(less_constant_jump, 1, slot, none)                                                            \
    X(less_value_jump, 0, own, none)                                                                \
    X(less_values_jump, 0, own, none)                                                               \
    X(greater_jump, 0, own, none)                                                                   \
    X(greater_constant_jump, 1, slot, none)                                                         \
    X(greater_value_jump, 0, own, none)                                                             \
    X(greater_values_jump, 0, own, none)                                                            \
    X(less_equal_jump, 0, own, none)                                                                \
    X(less_equal_constant_jump, 1, slot, none)                                                      \
    X(less_equal_value_jump, 0, own, none)                                                          \
    X(less_equal_values_jump, 0, own, none)                                                         \
    X(greater_equal_jump, 0, own, none)                                                             \
    X(greater_equal_constant_jump, 1, slot, none)                                                   \
    X(greater_equal_value_jump, 0, own, none)                                                       \
    X(greater_equal_values_jump, 0, own, none)                                                      \
    X(equal_jump, 0, own, none)                                                                     \
    X(equal_constant_jump, 1, slot, none)                                                           \
    X(equal_value_jump, 0, own, none)                                                               \
    X(equal_values_jump, 0, own, none)                                                              \
    X(not_equal_jump, 0, own, none)                                                                 \
    X(not_equal_constant_jump, 1, slot, none)                                                       \
    X(not_equal_value_jump, 0, own, none)                                                           \
    X(not_equal_values_jump, 0, own, none)                                                          \
    /* apply of a name to two names' values (a two-dimensional element); */                         \
    /* the second name is kept in at.target, which is no jump. */                                   \
    X(apply_values, 0, no, none)                                                                    \
    /* A for: stores the start in name's scalar, then the loop's limit and */                       \
    /* step and the head's test; its slot holds the loop's exit. */                                 \
    X(for_start, 1, slot, none)                                                                     \
    /* A next when the host polls: the poll for its loop head comes */                              \
    /* between the step and the head's test. */                                                     \
    X(next_polled, 1, own, none)                                                                    \
    /* remainder_whole and remainder_value_whole with the divisor's */                              \
    /* inverse in their slot, computed once. */                                                     \
    X(remainder_whole_inverse, 1, no, none)                                                         \
    X(remainder_value_whole_inverse, 1, no, none)                                                   \
    /* An assignment to a scalar (name) whose value is such a remainder: */                         \
    /* the remainder and the store in one; the inverse in its first slot, */                        \
    /* its statement in the second. */                                                              \
    X(remainder_whole_store, 2, no, none)

#define QUILL_INSTRUCTIONS(X) QUILL_FORM_INSTRUCTIONS(X) QUILL_STREAM_INSTRUCTIONS(X)

namespace quill {

// The deepest stack the instructions of one text may use; deeper texts are
// evaluated as text.
constexpr intptr_t max_stack = 32;

#define QUILL_CODE_NAME(code, slots, jumps, if_jump) code,
enum class Code : uint8_t {
    QUILL_INSTRUCTIONS(QUILL_CODE_NAME)
    // No code: what a column names where it names none.
    none,
};
#undef QUILL_CODE_NAME

constexpr size_t code_count = static_cast<size_t>(Code::none);

enum class Jumps : uint8_t { no, own, slot };

struct CodeInfo {
    uint8_t slots;
    Jumps jumps;
    Code if_jump;
};

#define QUILL_CODE_INFO(code, slots, jumps, if_jump) CodeInfo{slots, Jumps::jumps, Code::if_jump},
inline constexpr CodeInfo code_info[] = {QUILL_INSTRUCTIONS(QUILL_CODE_INFO)};
#undef QUILL_CODE_INFO

constexpr const CodeInfo& info_of(Code code) { return code_info[static_cast<size_t>(code)]; }

// The instructions one instruction takes up in the stream, its slots included.
constexpr intptr_t width_of(Code code) { return 1 + info_of(code).slots; }

// Whether a form may hold the code (a stream holds every code).
constexpr bool in_forms(Code code) { return code <= Code::stop; }

// The compiler reaches an operator's other forms by adding the form to its
// first code.
enum OperatorForm { on_stack, on_constant, on_value, on_values, on_value_constant };

constexpr Code operator_form(Code first, OperatorForm form) {
    return static_cast<Code>(static_cast<int>(first) + form);
}

namespace instruction_checks {
#define QUILL_CODE_TEXT(code, slots, jumps, if_jump) #code,
inline constexpr const char* code_names[] = {QUILL_INSTRUCTIONS(QUILL_CODE_TEXT)};
#undef QUILL_CODE_TEXT

constexpr bool same_text(const char* a, const char* b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

// Each operator's five forms follow its first code under the names the
// forms give them.
constexpr bool fives_in_order() {
    const char* const suffixes[] = {"", "_constant", "_value", "_values", "_value_constant"};
    for (Code first : {Code::binary, Code::add, Code::subtract, Code::multiply, Code::divide, Code::remainder,
                       Code::less, Code::greater, Code::less_equal, Code::greater_equal, Code::equal,
                       Code::not_equal}) {
        const char* base = code_names[static_cast<size_t>(first)];
        for (int form = on_constant; form <= on_value_constant; ++form) {
            const char* name = code_names[static_cast<size_t>(operator_form(first, static_cast<OperatorForm>(form)))];
            size_t n = 0;
            while (base[n] != 0 && base[n] == name[n]) ++n;
            if (base[n] != 0 || !same_text(name + n, suffixes[form])) return false;
        }
    }
    return true;
}

// An if's fused form jumps, and only a form's code is fused into one.
constexpr bool if_jumps_fit() {
    for (size_t k = 0; k < code_count; ++k) {
        const Code fused = code_info[k].if_jump;
        if (fused == Code::none) continue;
        if (!in_forms(static_cast<Code>(k)) || info_of(fused).jumps == Jumps::no) return false;
    }
    return true;
}
}  // namespace instruction_checks

static_assert(instruction_checks::fives_in_order(), "an operator's five forms must follow its first code");
static_assert(instruction_checks::if_jumps_fit());
static_assert(code_count <= UINT8_MAX);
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
        Routine routine;  // set when the form's names are found
        RoutineOfTwo routine_of_two;
        // The stream's own instructions jump and name their statement.
        struct {
            int32_t target;
            int32_t statement;
        } at;
        const void* data;
    };
};
static_assert(sizeof(Instruction) == 16);

// Writes instructions into a block from pc on, or only counts them while
// ops is null: one piece of code sizes a block and then fills it. The last
// instruction written (not a slot) may still be changed, which is how a
// statement fuses its work into the instruction before it.
struct InstructionWriter {
    Instruction* ops;
    intptr_t pc;
    intptr_t end;        // the block's size: nothing is written past it
    intptr_t last = -1;  // where the last instruction is, -1 for none yet
    Code last_code = Code::none;
    Instruction counted{};  // takes what is written into the last one while counting

    bool writes(intptr_t at) const { return ops != nullptr && at < end; }
    void put(const Instruction& in) {
        last = pc;
        last_code = in.code;
        if (writes(pc)) ops[pc] = in;
        ++pc;
    }
    // A slot of the instruction before it.
    void put_slot(const Instruction& in) {
        if (writes(pc)) ops[pc] = in;
        ++pc;
    }
    Instruction& last_written() { return writes(last) ? ops[last] : counted; }
    void change_last(Code code) {
        last_code = code;
        last_written().code = code;
    }
};

}  // namespace quill
