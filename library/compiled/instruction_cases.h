// instruction_cases.h - what each instruction of a compiled form does
// (instructions.h), shared by the two loops that run such instructions: a
// form's own (run.cpp) and a prepared program's stream (basic/stream.cpp).
// Both keep the values on a stack of doubles (top is one past the last),
// the names' entries in found, and the instruction in `in`. Each loop
// defines QUILL_CASE(code), what begins an instruction's work (a case or a
// label), and QUILL_NEXT, how it goes on with the next one; GIVE_UP is what
// it does when the reader must take over.
#pragma once

#include <cmath>
#include <cstdint>

#include "builtin_functions.h"
#include "compiled/instructions.h"
#include "name_table.h"
#include "operators.h"

namespace quill {

// Replaces the count values at top - count by the value of the entry found
// for the name applied to them (a built-in without side effects or an
// array, as find_names made sure); false when the evaluator must take over,
// also for an argument that is not finite (see emit_tree).
[[gnu::always_inline]] inline bool apply_entry(const Quill_entry* entry, intptr_t count, double*& top) {
    double* arguments = top - count;
    // The usual case first: an element of an array with as many dimensions
    // as there are indexes. A finite index truncates into its dimension
    // exactly when it lies strictly between -1 and the dimension; NaN fails
    // that test too, and everything else goes the general way below, which
    // refuses it as the evaluator does. (element_index makes the same test;
    // making it here first also spares the tests of every argument and of
    // the kind, a few percent of a program that sorts an array.)
    const uintptr_t kind = entry->attr & (ATTR_ARRAY1 | ATTR_ARRAY2);
    if (count == 1 && kind == ATTR_ARRAY1) {
        const double i = arguments[0];
        if (i > -1.0 && i < static_cast<double>(entry->payload.array.dim1)) {
            *arguments = entry->payload.array.data[static_cast<intptr_t>(i)];
            top = arguments + 1;
            return true;
        }
    } else if (count == 2 && kind == ATTR_ARRAY2) {
        const double i = arguments[0];
        const double j = arguments[1];
        const intptr_t dim1 = entry->payload.array.dim1;
        if (i > -1.0 && i < static_cast<double>(dim1) && j > -1.0 &&
            j < static_cast<double>(entry->payload.array.dim2)) {
            *arguments = entry->payload.array.data[static_cast<intptr_t>(i) + dim1 * static_cast<intptr_t>(j)];
            top = arguments + 1;
            return true;
        }
    }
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

// An assignment's store of value into entry, as assign does it: its scalar,
// or the element that the indexes give. False, with nothing stored, where
// assign must do it (a constant, a kind other than the text's).
[[gnu::always_inline]] inline bool store_scalar(Quill_entry* entry, const double& value) {
    double* target = assignment_target(entry, ATTR_SCALAR, -1);
    if (target == nullptr) return false;
    *target = value;
    return true;
}

[[gnu::always_inline]] inline bool store_element(Quill_entry* entry, bool two_dimensional, const double* indexes,
                                                 const double& value) {
    if ((entry->attr & (two_dimensional ? ATTR_ARRAY2 : ATTR_ARRAY1)) == 0) return false;
    const intptr_t position = element_index(*entry, two_dimensional, indexes);
    if (position < 0) return false;
    entry->payload.array.data[position] = value;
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

constexpr double whole32_limit = 2147483648.0;  // 2^31

// operate<OP_MOD> for a divisor that the compiler found to be a whole
// number, not 0 (exact_whole): whole_remainder's result for the dividend,
// and operate<OP_MOD> itself for a dividend that is not whole.
//
// Both within 32 bits, the quotient is taken from a product with the
// divisor's reciprocal rather than an integer division, whose latency would
// hold up every statement that waits for the remainder. The truncated
// product is the true quotient or one off it (its error is below 2^-21 while
// the quotient is below 2^31), and a - q * b is exact (integers below
// 2^32), so one correction gives the remainder of a truncating division:
// the dividend's sign and below the divisor in magnitude, as the 64-bit
// division gives it.
//
// inverse is 1 / b, which a caller that divides by the same b again and
// again computes once.
// divisor_within_32_bits: the caller knows |b| < 2^31.
template <bool divisor_within_32_bits = false>
[[gnu::always_inline]] inline bool remainder_by_whole(double& a, double b, double inverse) {
    if (std::fabs(a) < whole32_limit && (divisor_within_32_bits || std::fabs(b) < whole32_limit)) {
        const auto whole_a = static_cast<int32_t>(a);
        if (static_cast<double>(whole_a) == a) {
            const double quotient = static_cast<double>(static_cast<int32_t>(a * inverse));
            double r = a - quotient * b;
            const double magnitude = std::fabs(b);
            if (a >= 0.0) {
                if (r >= magnitude) r -= magnitude;
                else if (r < 0.0) r += magnitude;
            } else {
                if (r <= -magnitude) r += magnitude;
                else if (r > 0.0) r -= magnitude;
            }
            a = r == 0.0 ? std::copysign(0.0, a) : r;
            return true;
        }
    }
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

}  // namespace quill

// The five instructions of an operator with an arithmetic of its own.
#define QUILL_OPERATOR_CASES(CODE, KIND, GIVE_UP)                             \
    QUILL_CASE(CODE)                                                          \
        if (!operate<KIND>(top[-2], top[-1])) GIVE_UP;                        \
        --top;                                                                \
        QUILL_NEXT;                                                           \
    QUILL_CASE(CODE##_constant)                                               \
        if (!operate<KIND>(top[-1], in->constant)) GIVE_UP;                   \
        QUILL_NEXT;                                                           \
    QUILL_CASE(CODE##_value)                                                  \
        if (!operate<KIND>(top[-1], found[in->name]->payload.value)) GIVE_UP; \
        QUILL_NEXT;                                                           \
    QUILL_CASE(CODE##_values)                                                 \
        *top = found[in->operand]->payload.value;                             \
        if (!operate<KIND>(*top, found[in->name]->payload.value)) GIVE_UP;    \
        ++top;                                                                \
        QUILL_NEXT;                                                           \
    QUILL_CASE(CODE##_value_constant)                                         \
        *top = found[in->operand]->payload.value;                             \
        if (!operate<KIND>(*top, in->constant)) GIVE_UP;                      \
        ++top;                                                                \
        QUILL_NEXT;

// The cases of every code but stop.
#define QUILL_EXPRESSION_CASES(GIVE_UP)                                                                            \
    QUILL_CASE(constant)                                                                                           \
        *top++ = in->constant;                                                                                     \
        QUILL_NEXT;                                                                                                \
    QUILL_CASE(value)                                                                                              \
        *top++ = found[in->name]->payload.value;                                                                   \
        QUILL_NEXT;                                                                                                \
    QUILL_CASE(apply)                                                                                              \
        if (!apply_entry(found[in->name], in->detail, top)) GIVE_UP;                                               \
        QUILL_NEXT;                                                                                                \
    QUILL_CASE(apply_value)                                                                                        \
        *top++ = found[in->operand]->payload.value;                                                                \
        if (!apply_entry(found[in->name], 1, top)) GIVE_UP;                                                        \
        QUILL_NEXT;                                                                                                \
    QUILL_CASE(routine)                                                                                            \
        if (!call_routine(in->routine, top[-1])) GIVE_UP;                                                          \
        QUILL_NEXT;                                                                                                \
    QUILL_CASE(routine_value)                                                                                      \
        *top = found[in->operand]->payload.value;                                                                  \
        if (!call_routine(in->routine, *top)) GIVE_UP;                                                             \
        ++top;                                                                                                     \
        QUILL_NEXT;                                                                                                \
    QUILL_CASE(routine_of_two) {                                                                                   \
        const double a = top[-2];                                                                                  \
        const double b = top[-1];                                                                                  \
        if (!std::isfinite(a) || !std::isfinite(b)) GIVE_UP;                                                       \
        const double result = in->routine_of_two(a, b);                                                            \
        if (!std::isfinite(result)) GIVE_UP;                                                                       \
        top[-2] = result;                                                                                          \
        --top;                                                                                                     \
        QUILL_NEXT;                                                                                                \
    }                                                                                                              \
    QUILL_CASE(negate)                                                                                             \
        top[-1] = -top[-1];                                                                                        \
        QUILL_NEXT;                                                                                                \
    QUILL_CASE(logical_not)                                                                                        \
        top[-1] = top[-1] == 0.0 ? 1.0 : 0.0;                                                                      \
        QUILL_NEXT;                                                                                                \
    QUILL_CASE(binary)                                                                                             \
        if (apply_operator(static_cast<OperatorKind>(in->detail), top[-2], top[-1], top[-2]) != 0) GIVE_UP;        \
        --top;                                                                                                     \
        QUILL_NEXT;                                                                                                \
    QUILL_CASE(binary_constant)                                                                                    \
        if (apply_operator(static_cast<OperatorKind>(in->detail), top[-1], in->constant, top[-1]) != 0)            \
            GIVE_UP;                                                                                               \
        QUILL_NEXT;                                                                                                \
    QUILL_CASE(binary_value)                                                                                       \
        if (apply_operator(static_cast<OperatorKind>(in->detail), top[-1], found[in->name]->payload.value,         \
                           top[-1]) != 0)                                                                          \
            GIVE_UP;                                                                                               \
        QUILL_NEXT;                                                                                                \
    QUILL_CASE(binary_values)                                                                                      \
        if (apply_operator(static_cast<OperatorKind>(in->detail), found[in->operand]->payload.value,               \
                           found[in->name]->payload.value, *top) != 0)                                             \
            GIVE_UP;                                                                                               \
        ++top;                                                                                                     \
        QUILL_NEXT;                                                                                                \
    QUILL_CASE(binary_value_constant)                                                                              \
        if (apply_operator(static_cast<OperatorKind>(in->detail), found[in->operand]->payload.value, in->constant, \
                           *top) != 0)                                                                             \
            GIVE_UP;                                                                                               \
        ++top;                                                                                                     \
        QUILL_NEXT;                                                                                                \
    QUILL_OPERATOR_CASES(add, OP_ADD, GIVE_UP)                                                                     \
    QUILL_OPERATOR_CASES(subtract, OP_SUB, GIVE_UP)                                                                \
    QUILL_OPERATOR_CASES(multiply, OP_MUL, GIVE_UP)                                                                \
    QUILL_OPERATOR_CASES(divide, OP_DIV, GIVE_UP)                                                                  \
    QUILL_OPERATOR_CASES(remainder, OP_MOD, GIVE_UP)                                                               \
    QUILL_OPERATOR_CASES(less, OP_LT, GIVE_UP)                                                                     \
    QUILL_OPERATOR_CASES(greater, OP_GT, GIVE_UP)                                                                  \
    QUILL_OPERATOR_CASES(less_equal, OP_LE, GIVE_UP)                                                               \
    QUILL_OPERATOR_CASES(greater_equal, OP_GE, GIVE_UP)                                                            \
    QUILL_OPERATOR_CASES(equal, OP_EQ, GIVE_UP)                                                                    \
    QUILL_OPERATOR_CASES(not_equal, OP_NE, GIVE_UP)                                                                \
    QUILL_CASE(remainder_whole)                                                                                    \
        if (!remainder_by_whole(top[-1], in->constant, 1.0 / in->constant)) GIVE_UP;                               \
        QUILL_NEXT;                                                                                                \
    QUILL_CASE(remainder_value_whole)                                                                              \
        *top = found[in->operand]->payload.value;                                                                  \
        if (!remainder_by_whole(*top, in->constant, 1.0 / in->constant)) GIVE_UP;                                  \
        ++top;                                                                                                     \
        QUILL_NEXT;                                                                                                \
    QUILL_CASE(check_finite)                                                                                       \
        if (!std::isfinite(top[-1])) GIVE_UP;                                                                      \
        QUILL_NEXT;
