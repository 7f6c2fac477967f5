// operators.cpp - reading operators into a level, the sign and logical-not
// rules of push_operand, the group-by-group reduction of a level and the
// operations themselves. All arithmetic is in doubles; the bitwise operators
// work on the low 32 bits of the truncated operands.

#include "operators.h"

#include <array>
#include <cerrno>
#include <cmath>

#include "char_classes.h"
#include "result_codes.h"

namespace quill {
namespace {

// The kind that each operator character stands for when it is read alone.
constexpr std::array<OperatorKind, 256> make_single_kinds() {
    std::array<OperatorKind, 256> kinds{};
    kinds['%'] = OP_MOD;
    kinds['*'] = OP_MUL;
    kinds['/'] = OP_DIV;
    kinds['+'] = OP_ADD;
    kinds['^'] = OP_POW;
    kinds['-'] = OP_SUB;
    kinds['<'] = OP_LT;
    kinds['>'] = OP_GT;
    kinds['='] = OP_EQ;
    kinds['!'] = OP_NOT;
    kinds['&'] = OP_AND;
    kinds['~'] = OP_XOR;
    kinds['|'] = OP_OR;
    return kinds;
}

constexpr std::array<OperatorKind, 256> single_kind = make_single_kinds();

// Two-character operators: the first character, the second, and the kind.
struct OperatorPair {
    char first;
    char second;
    OperatorKind kind;
};

constexpr OperatorPair operator_pairs[] = {
    {'!', '=', OP_NE},  {'<', '<', OP_SHL}, {'<', '>', OP_NE},
    {'<', '=', OP_LE},  {'>', '>', OP_SHR}, {'>', '=', OP_GE},
};

intptr_t append_operator(Level& level, OperatorKind kind) {
    if (level.op_count == level_capacity) return code::too_many_terms;
    level.ops[level.op_count++] = kind;
    level.pass_mask |= group_of_kind[kind];
    return 0;
}

}  // namespace

intptr_t power(double a, double b, double& result) {
    if (a == 0.0 && b <= 0.0) return code::bad_power;
    if (a < 0.0) {
        double whole;
        if (std::isnan(b) || std::modf(b, &whole) != 0.0) return code::bad_power;
    }
    errno = 0;
    result = std::pow(a, b);
    if (errno == ERANGE) return code::overflow;
    return 0;
}


intptr_t push_operand(Level& level, double value) {
    return join_operand(level, level.operands, value, [](double operand, OperatorKind kind) {
        if (kind == OP_NOT) return operand == 0.0 ? 1.0 : 0.0;
        return -operand;
    });
}

intptr_t read_additive_operator(const char*& cursor, Level& level) {
    intptr_t code = append_operator(level, single_kind[static_cast<unsigned char>(*cursor)]);
    if (code != 0) return code;
    ++level.sign_count;
    ++cursor;
    return 0;
}

intptr_t read_multiplicative_operator(const char*& cursor, Level& level) {
    intptr_t code = append_operator(level, single_kind[static_cast<unsigned char>(*cursor)]);
    if (code != 0) return code;
    ++cursor;
    return 0;
}

intptr_t read_single_operator(const char*& cursor, Level& level) {
    // No lookahead: == is two equality operators, && two ands.
    return read_multiplicative_operator(cursor, level);
}

intptr_t read_compound_operator(const char*& cursor, Level& level) {
    if (level.op_count == level_capacity) return code::too_many_terms;
    char first = *cursor;
    OperatorKind kind = single_kind[static_cast<unsigned char>(first)];
    const char* next = skip_white(cursor + 1);
    if (has_class(*next, CC_OPERATOR)) {
        for (const OperatorPair& pair : operator_pairs) {
            if (pair.first == first && pair.second == *next) {
                kind = pair.kind;
                ++next;
                break;
            }
        }
    }
    // A byte that forms no pair stays for the next token: in a<-1 it is a sign.
    cursor = next;
    append_operator(level, kind);
    if (kind == OP_NOT) ++level.not_pending;
    return 0;
}

}  // namespace quill
