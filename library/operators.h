// operators.h - the operators of the expression language and the level record
// that a level of an expression is read into.
//
// Operands and binary operators of one level are collected in a Level; the
// operator readers append kinds, push_operand applies pending signs and
// logical nots, and reduce applies the binary operators group by group.
#pragma once

#include <cmath>
#include <cstdint>

#include "quill.h"
#include "result_codes.h"
#include "truncation.h"

namespace quill {

// Kind 0 marks a slot that a pass of reduce has already applied.
enum OperatorKind : uint8_t {
    OP_NONE = 0,
    OP_NOT = 1,
    OP_MOD = 2,
    OP_MUL = 3,
    OP_DIV = 4,
    OP_ADD = 5,
    OP_POW = 6,
    OP_SUB = 7,
    OP_SHL = 8,
    OP_SHR = 9,
    OP_LT = 10,
    OP_GT = 11,
    OP_LE = 12,
    OP_GE = 13,
    OP_EQ = 14,
    OP_NE = 15,
    OP_AND = 16,
    OP_XOR = 17,
    OP_OR = 18,
};

// Precedence groups, from the strongest binding to the weakest. Each is one
// bit of Level::pass_mask; reduce runs the passes in this bit order.
enum OperatorGroup : uint16_t {
    GROUP_POWER = 0x1,
    GROUP_MULTIPLICATIVE = 0x2,
    GROUP_ADDITIVE = 0x4,
    GROUP_SHIFT = 0x8,
    GROUP_RELATION = 0x10,
    GROUP_EQUALITY = 0x20,
    GROUP_AND = 0x40,
    GROUP_XOR = 0x80,
    GROUP_OR = 0x100,
};

inline constexpr intptr_t level_capacity = 64;

// One level of an expression under evaluation, in automatic storage of the
// call that reads it. Only the counters need clearing; the arrays are filled
// in reading order.
struct Level {
    intptr_t op_count = 0;
    intptr_t operand_count = 0;
    intptr_t not_pending = 0;      // logical nots read and not yet applied
    intptr_t sign_count = 0;       // + and - read and not consumed as signs
    uintptr_t pass_mask = 0;       // groups that have an operator in this level
    OperatorKind ops[level_capacity];
    double operands[level_capacity];
};

// Group bit of each kind; 0 for OP_NONE and OP_NOT.
inline constexpr uint16_t group_of_kind[] = {
    0,                                                                       // OP_NONE
    0,                                                                       // OP_NOT
    GROUP_MULTIPLICATIVE, GROUP_MULTIPLICATIVE, GROUP_MULTIPLICATIVE,        // % * /
    GROUP_ADDITIVE,                                                          // +
    GROUP_POWER,                                                             // ^
    GROUP_ADDITIVE,                                                          // -
    GROUP_SHIFT, GROUP_SHIFT,                                                // << >>
    GROUP_RELATION, GROUP_RELATION, GROUP_RELATION, GROUP_RELATION,          // < > <= >=
    GROUP_EQUALITY, GROUP_EQUALITY,                                          // = <>
    GROUP_AND, GROUP_XOR, GROUP_OR,                                          // & ~ |
};
static_assert(sizeof group_of_kind / sizeof group_of_kind[0] == OP_OR + 1);

// The table is read by kind, so each kind must sit at its own place (the
// none and the not in no group: a pass never applies them); and
// reduce_level walks the groups by shifting one bit from the power to the or.
constexpr bool groups_in_kind_order() {
    return group_of_kind[OP_NONE] == 0 && group_of_kind[OP_NOT] == 0 &&
           group_of_kind[OP_MOD] == GROUP_MULTIPLICATIVE && group_of_kind[OP_MUL] == GROUP_MULTIPLICATIVE &&
           group_of_kind[OP_DIV] == GROUP_MULTIPLICATIVE && group_of_kind[OP_ADD] == GROUP_ADDITIVE &&
           group_of_kind[OP_POW] == GROUP_POWER && group_of_kind[OP_SUB] == GROUP_ADDITIVE &&
           group_of_kind[OP_SHL] == GROUP_SHIFT && group_of_kind[OP_SHR] == GROUP_SHIFT &&
           group_of_kind[OP_LT] == GROUP_RELATION && group_of_kind[OP_GT] == GROUP_RELATION &&
           group_of_kind[OP_LE] == GROUP_RELATION && group_of_kind[OP_GE] == GROUP_RELATION &&
           group_of_kind[OP_EQ] == GROUP_EQUALITY && group_of_kind[OP_NE] == GROUP_EQUALITY &&
           group_of_kind[OP_AND] == GROUP_AND && group_of_kind[OP_XOR] == GROUP_XOR && group_of_kind[OP_OR] == GROUP_OR;
}
static_assert(groups_in_kind_order());
constexpr bool groups_one_bit_apart() {
    constexpr uint16_t groups[] = {GROUP_POWER,    GROUP_MULTIPLICATIVE, GROUP_ADDITIVE, GROUP_SHIFT, GROUP_RELATION,
                                   GROUP_EQUALITY, GROUP_AND,            GROUP_XOR,      GROUP_OR};
    for (size_t k = 1; k < sizeof groups / sizeof groups[0]; ++k)
        if (groups[k] != groups[k - 1] << 1) return false;
    return true;
}
static_assert(groups_one_bit_apart());

inline uint16_t operator_group(OperatorKind kind) { return group_of_kind[kind]; }

// The rules by which an operand joins a level, for values and for the
// compiler's nodes alike: a pending logical not applies first, then a sign
// that has no left operand. apply(operand, OP_NOT or OP_SUB) gives the
// operand with that applied. Returns 0, -7 (65th operand) or -12 (out of
// order).
template <typename Operand, typename Apply>
intptr_t join_operand(Level& level, Operand* operands, Operand operand, Apply apply) {
    if (level.operand_count == level_capacity) return code::too_many_terms;
    if (level.op_count > 0 && level.ops[level.op_count - 1] == OP_NOT) {
        --level.op_count;
        --level.not_pending;
        operand = apply(operand, OP_NOT);
    }
    // An operator in the slot of this operand has no left operand: a sign.
    if (level.op_count > 0 && level.op_count - 1 == level.operand_count) {
        OperatorKind last = level.ops[level.op_count - 1];
        if (last == OP_ADD || last == OP_SUB) {
            --level.op_count;
            --level.sign_count;
            if (last == OP_SUB) operand = apply(operand, OP_SUB);
        }
    }
    if (level.op_count != level.operand_count) return code::operand_operator_mismatch;
    operands[level.operand_count++] = operand;
    return 0;
}

// join_operand for a value of the level itself.
intptr_t push_operand(Level& level, double value);

// The operator readers of the token dispatch, each with a cursor (the
// evaluator's or the compiler's) on the operator's first character. They
// append one kind, advance the cursor and return 0, or -7 when the level
// already holds 64 kinds.
intptr_t read_additive_operator(const char*& cursor, Level& level);        // + -
intptr_t read_multiplicative_operator(const char*& cursor, Level& level);  // % * /
intptr_t read_single_operator(const char*& cursor, Level& level);          // & = ^ | ~
intptr_t read_compound_operator(const char*& cursor, Level& level);        // ! < > and pairs

// a ^ b into result: 0, -3 for a power that has no real value, -10 on overflow.
intptr_t power(double a, double b, double& result);

// Low 32 bits of the truncated operand, as the bitwise operators see it.
inline uint32_t low_bits(double value) {
    return static_cast<uint32_t>(static_cast<uint64_t>(truncate_to_int64(value)));
}

// The shortcut of remainder_of is for whole numbers below 2^53 (loop
// counters, indexes): their integer remainder is exact and equals fmod's,
// including the sign of a zero result, which follows the dividend (-4 % 2
// is -0).
constexpr double exact_whole_limit = 9007199254740992.0;  // 2^53

// Whether x is such a whole number (NaN and the infinities are not).
inline bool exact_whole(double x) {
    return std::fabs(x) < exact_whole_limit && static_cast<double>(static_cast<int64_t>(x)) == x;
}

// The shortcut for any operands; b is not 0. False, with result untouched,
// when either is not such a whole number.
inline bool whole_remainder(double a, double b, double& result) {
    if (std::fabs(a) < exact_whole_limit && std::fabs(b) < exact_whole_limit) {
        auto whole_a = static_cast<int64_t>(a);
        auto whole_b = static_cast<int64_t>(b);
        if (static_cast<double>(whole_a) == a && static_cast<double>(whole_b) == b) {
            int64_t r = whole_a % whole_b;
            result = r == 0 ? std::copysign(0.0, a) : static_cast<double>(r);
            return true;
        }
    }
    return false;
}

// a % b as fmod gives it, whole numbers by the shortcut above.
inline double remainder_of(double a, double b) {
    double result;
    return whole_remainder(a, b, result) ? result : std::fmod(a, b);
}

// a op b into result. Returns 0 or the operation's result code. Inline:
// both the evaluator and compiled expressions apply it for every operator.
inline intptr_t apply_operator(OperatorKind kind, double a, double b, double& result) {
    switch (kind) {
        case OP_POW: return power(a, b, result);
        case OP_MUL: result = a * b; return 0;
        case OP_DIV:
            if (b == 0.0) return code::division_by_zero;
            result = a / b;
            return 0;
        case OP_MOD:
            if (b == 0.0) return code::division_by_zero;
            result = remainder_of(a, b);
            return 0;
        case OP_ADD: result = a + b; return 0;
        case OP_SUB: result = a - b; return 0;
        case OP_SHL: result = low_bits(a) << (low_bits(b) & 31); return 0;
        case OP_SHR: result = low_bits(a) >> (low_bits(b) & 31); return 0;
        case OP_LT: result = a < b ? 1.0 : 0.0; return 0;
        case OP_GT: result = a > b ? 1.0 : 0.0; return 0;
        case OP_LE: result = a <= b ? 1.0 : 0.0; return 0;
        case OP_GE: result = a >= b ? 1.0 : 0.0; return 0;
        case OP_EQ: result = a == b ? 1.0 : 0.0; return 0;
        case OP_NE: result = a == b ? 0.0 : 1.0; return 0;
        case OP_AND: result = low_bits(a) & low_bits(b); return 0;
        case OP_XOR: result = low_bits(a) ^ low_bits(b); return 0;
        case OP_OR: result = low_bits(a) | low_bits(b); return 0;
        case OP_NONE:
        case OP_NOT: break;
    }
    return code::operand_operator_mismatch;
}

// The precedence passes over an ended level, for values and for the
// compiler's nodes alike: group by group in binding order, each run of
// operators of the group folds into the operand left of the run, and an
// operator of a later group moves that place on. combine(kind, left, right)
// merges operand right into operand left and returns 0 or a result code.
template <typename Combine>
intptr_t reduce_level(Level& level, Combine combine) {
    if (level.op_count == 0) return 0;
    if (level.op_count == 1) return combine(level.ops[0], 0, 1);  // no passes needed
    if (level.not_pending != 0) return code::operand_operator_mismatch;

    uintptr_t mask = level.pass_mask;
    if (level.sign_count == 0) mask &= ~static_cast<uintptr_t>(GROUP_ADDITIVE);  // every + - was a sign
    for (uintptr_t group = GROUP_POWER; group <= GROUP_OR; group <<= 1) {
        if ((mask & group) == 0) continue;
        intptr_t left = 0;
        for (intptr_t k = 0; k < level.op_count; ++k) {
            OperatorKind kind = level.ops[k];
            if (kind == OP_NONE) continue;
            if (group_of_kind[kind] != group) {
                left = k + 1;
                continue;
            }
            intptr_t code = combine(kind, left, k + 1);
            if (code != 0) return code;
            level.ops[k] = OP_NONE;
        }
    }
    return 0;
}

// Applies the binary operators of an ended level; the value is left in
// operands[0]. Returns 0 or a result code.
inline intptr_t reduce(Level& level) {
    return reduce_level(level, [&level](OperatorKind kind, intptr_t left, intptr_t right) {
        return apply_operator(kind, level.operands[left], level.operands[right], level.operands[left]);
    });
}

}  // namespace quill
