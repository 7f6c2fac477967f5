// compiler.cpp - compiling expression texts and assignments into the
// postfix instructions of a compiled form (form.h).
//
// The compiler follows the evaluator token by token: the same token kinds
// (tokens.h), the same literal and operator readers, the same sign and
// logical-not rules, the same grouping of a level by precedence passes. It
// only builds a tree where the evaluator computes, and refuses (leaves the
// text to the evaluator) wherever the evaluator would fail whatever the
// table holds.

#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "assignment.h"
#include "char_classes.h"
#include "compiled/expression.h"
#include "compiled/form.h"
#include "literals.h"
#include "memory.h"
#include "name_reader.h"
#include "operators.h"
#include "rounding.h"
#include "tokens.h"

namespace quill {
namespace {

// Bounds of what is compiled; longer or deeper texts are rare in programs
// and are simply evaluated as text.
constexpr intptr_t max_nodes = 256;
constexpr intptr_t max_names = 32;
constexpr intptr_t max_nesting = 32;

// A node keeps its operands in 16 bits and an instruction its names in 16 bits.
static_assert(max_nodes <= INT16_MAX && max_names <= UINT16_MAX);

struct Node {
    Code code;
    uint8_t detail;
    uint16_t name;
    int16_t first;  // first operand or argument, -1 for none
    int16_t next;   // the next argument of the same apply, or the right operand
    double constant;
};

struct Compiler {
    const char* p;
    intptr_t paren_depth;  // as the evaluator would count it
    intptr_t deepest;
    intptr_t nesting;
    Node nodes[max_nodes];
    intptr_t node_count;
    NameReference names[max_names];
    intptr_t name_count;
    Instruction instructions[max_nodes + 1];  // and the stop
    intptr_t instruction_count;
    intptr_t stack_depth;
    InexactWatch inexact;  // over the whole compilation: literals and operations on constants
};

constexpr intptr_t refused = -1;

intptr_t add_node(Compiler& c, Code code, uint8_t detail, intptr_t first, double constant = 0.0) {
    if (c.node_count == max_nodes) return refused;
    c.nodes[c.node_count] = Node{code, detail, 0, static_cast<int16_t>(first), -1, constant};
    return c.node_count++;
}

intptr_t add_name(Compiler& c, const char* name) {
    for (intptr_t k = 0; k < c.name_count; ++k)
        if (std::strcmp(c.names[k].hinted.name, name) == 0) return k;
    if (c.name_count == max_names) return refused;
    NameReference& reference = c.names[c.name_count];
    prepare_hinted_name(reference.hinted, name);
    reference.checked = nullptr;
    reference.uses = use_none;
    return c.name_count++;
}

intptr_t compile_level(Compiler& c);

// Operators whose result is 1 or 0 whatever their operands.
bool gives_truth(const Node& n) {
    if (n.code == Code::logical_not) return true;
    if (n.code != Code::binary) return false;
    switch (n.detail) {
    case OP_LT:
    case OP_GT:
    case OP_LE:
    case OP_GE:
    case OP_EQ:
    case OP_NE: return true;
    default: return false;
    }
}

// A remainder by a finite constant: finite whenever it succeeds (a dividend
// that is not finite fails it).
bool remainder_by_constant(const Compiler& c, const Node& n) {
    if (n.code != Code::binary || n.detail != OP_MOD) return false;
    const Node& right = c.nodes[c.nodes[n.first].next];
    return right.code == Code::constant && std::isfinite(right.constant);
}

// The end of a level: its value must be finite. A finite constant, a truth
// value and a remainder by a finite constant need no test.
intptr_t level_value(Compiler& c, intptr_t node) {
    const Node& n = c.nodes[node];
    if (n.code == Code::constant && std::isfinite(n.constant)) return node;
    if (gives_truth(n) || remainder_by_constant(c, n)) return node;
    return add_node(c, Code::check_finite, 0, node);
}

intptr_t compile_nested(Compiler& c) {
    if (c.nesting >= max_nesting) return refused;
    ++c.nesting;
    intptr_t node = compile_level(c);
    --c.nesting;
    return node;
}

// The parenthesized list after a name, from its "(" on, as the evaluator
// reads the arguments of a function or the indexes of an element. How many
// it must be is known only when the name is looked up; the count is kept in
// the node and compared then.
intptr_t compile_list(Compiler& c, const char* open) {
    intptr_t node = add_node(c, Code::apply, 0, -1);
    if (node == refused) return refused;
    const char* p = skip_white(open + 1);
    if (*p == ')') {  // no arguments
        c.p = p + 1;
        return node;
    }
    c.p = open + 1;
    ++c.paren_depth;
    intptr_t last = -1;
    for (intptr_t count = 1;; ++count) {
        if (count > QUILL_MAX_ARGUMENTS) return refused;
        c.p = skip_white(c.p);
        intptr_t argument = has_class(*c.p, CC_LEVEL_END) ? add_node(c, Code::constant, 0, -1) : compile_nested(c);
        if (argument == refused) return refused;
        if (last == -1)
            c.nodes[node].first = static_cast<int16_t>(argument);
        else
            c.nodes[last].next = static_cast<int16_t>(argument);
        last = argument;
        c.nodes[node].detail = static_cast<uint8_t>(count);
        if (*c.p == ')') {
            ++c.p;
            return node;
        }
        if (*c.p != ',') return refused;
        ++c.p;
    }
}

intptr_t compile_name(Compiler& c) {
    char name[QUILL_NAME_MAX + 1];
    const char* p = nullptr;
    if (read_operand_name(c.p, name, &p) < 0) return refused;
    intptr_t reference = add_name(c, name);
    if (reference == refused) return refused;
    intptr_t node;
    if (*p == '(') {
        node = compile_list(c, p);
        c.names[reference].uses |= use_apply;
    } else {
        node = add_node(c, Code::value, 0, -1);
        c.names[reference].uses |= use_value;
        c.p = p;
    }
    if (node == refused) return refused;
    c.nodes[node].name = static_cast<uint16_t>(reference);
    return node;
}

using TokenReader = intptr_t (*)(const char*& cursor, Level& level);

// The evaluator's own reader of each kind of token that needs no more than
// a cursor and the level: the literals and the operators.
TokenReader token_reader(TokenKind kind) {
    switch (kind) {
    case TOKEN_NUMBER: return read_number;
    case TOKEN_CHAR_CONSTANT: return read_char_constant;
    case TOKEN_ADDITIVE: return read_additive_operator;
    case TOKEN_MULTIPLICATIVE: return read_multiplicative_operator;
    case TOKEN_SINGLE_OPERATOR: return read_single_operator;
    case TOKEN_COMPOUND_OPERATOR: return read_compound_operator;
    default: return nullptr;
    }
}

// Reads a literal with the evaluator's own reader into a level of its own.
intptr_t compile_literal(Compiler& c, TokenReader reader) {
    Level level;
    if (reader(c.p, level) != 0) return refused;
    return add_node(c, Code::constant, 0, -1, level.operands[0]);
}

// The operand side of a level: the node of each operand, while the Level
// record holds the operators exactly as the evaluator's readers leave them.
struct LevelNodes {
    Level level;
    intptr_t operands[level_capacity];
};

// A logical not or a sign applied to a node; a constant takes it at once.
intptr_t apply_to_node(Compiler& c, intptr_t node, OperatorKind kind) {
    if (node == refused) return refused;
    Node& n = c.nodes[node];
    if (n.code == Code::constant) {
        n.constant = kind == OP_NOT ? (n.constant == 0.0 ? 1.0 : 0.0) : -n.constant;
        return node;
    }
    return add_node(c, kind == OP_NOT ? Code::logical_not : Code::negate, 0, node);
}

// push_operand on nodes, by the same rules.
bool push_node(Compiler& c, LevelNodes& nodes, intptr_t node) {
    if (node == refused) return false;
    auto apply = [&c](intptr_t operand, OperatorKind kind) { return apply_to_node(c, operand, kind); };
    if (join_operand(nodes.level, nodes.operands, node, apply) != 0) return false;
    return nodes.operands[nodes.level.operand_count - 1] != refused;
}

// reduce on nodes: the same passes in the same order build the tree whose
// evaluation performs the evaluator's operations on the same operands. An
// operation on two constants is performed now, by the evaluator's own
// arithmetic, so its value is the one every run would compute; one that
// fails would fail every run, and the text is left to the evaluator.
intptr_t reduce_nodes(Compiler& c, LevelNodes& nodes) {
    auto combine = [&c, &nodes](OperatorKind kind, intptr_t left, intptr_t right) -> intptr_t {
        if (operator_group(kind) == 0) return refused;  // a logical not left over
        Node& a = c.nodes[nodes.operands[left]];
        const Node& b = c.nodes[nodes.operands[right]];
        if (a.code == Code::constant && b.code == Code::constant) {
            // An operation that sets errno although it succeeds (fmod of an
            // infinity) is left to every run, where reading performs it too.
            // One that clears it (a power) leaves it cleared, as reading
            // does: the cache tells from errno whether reading clears it.
            constexpr int untouched = -1;  // no errno is negative
            const int saved_errno = errno;
            errno = untouched;
            const bool done = apply_operator(kind, a.constant, b.constant, a.constant) == 0;
            const int left = errno;
            errno = left == 0 ? 0 : saved_errno;
            return done && (left == untouched || left == 0) ? 0 : refused;
        }
        intptr_t node = add_node(c, Code::binary, kind, nodes.operands[left]);
        if (node == refused) return refused;
        c.nodes[nodes.operands[left]].next = static_cast<int16_t>(nodes.operands[right]);
        nodes.operands[left] = node;
        return 0;
    };
    return reduce_level(nodes.level, combine) == 0 ? nodes.operands[0] : refused;
}

// One level, up to a comma, the ")" that ends it or the end of the text,
// with c.p left on that byte, as evaluate_level leaves the cursor.
intptr_t compile_level(Compiler& c) {
    c.p = skip_white(c.p);
    if (has_class(*c.p, CC_LEVEL_END)) return add_node(c, Code::constant, 0, -1);

    LevelNodes nodes;
    Level& level = nodes.level;
    for (;;) {
        const TokenKind kind = token_kind_of(*c.p);
        switch (kind) {
        case TOKEN_WHITE:
            c.p = skip_white(c.p);
            continue;
        case TOKEN_NUMBER:
        case TOKEN_CHAR_CONSTANT:
            if (!push_node(c, nodes, compile_literal(c, token_reader(kind)))) return refused;
            continue;
        case TOKEN_NAME:
            if (!push_node(c, nodes, compile_name(c))) return refused;
            continue;
        case TOKEN_ADDITIVE:
        case TOKEN_MULTIPLICATIVE:
        case TOKEN_SINGLE_OPERATOR:
        case TOKEN_COMPOUND_OPERATOR:
            if (token_reader(kind)(c.p, level) != 0) return refused;
            continue;
        case TOKEN_OPEN_PAREN: {
            if (++c.paren_depth > c.deepest) c.deepest = c.paren_depth;
            ++c.p;
            intptr_t inner = compile_nested(c);
            if (inner == refused || *c.p != ')') return refused;  // ended at "," or the end
            ++c.p;
            if (!push_node(c, nodes, inner)) return refused;
            continue;
        }
        case TOKEN_CLOSE_PAREN:
            if (--c.paren_depth < 0) return refused;
            break;
        case TOKEN_LEVEL_END:
            break;
        case TOKEN_CHAR_MEMORY:  // the host may change the memory between two evaluations
        case TOKEN_INVALID:
        case TOKEN_KIND_COUNT:
            return refused;
        }
        break;  // the level has ended
    }

    if (level.operand_count == 0 && level.op_count == 0) return add_node(c, Code::constant, 0, -1);
    if (level.operand_count <= level.op_count) return refused;
    intptr_t root = reduce_nodes(c, nodes);
    return root == refused ? refused : level_value(c, root);
}

bool emit(Compiler& c, Code code, uint8_t detail, uint16_t name, double constant, intptr_t stack_change,
          uint16_t operand = 0) {
    if (c.instruction_count == max_nodes) return false;
    c.instructions[c.instruction_count++] = Instruction{code, detail, name, operand, {constant}};
    c.stack_depth += stack_change;
    return c.stack_depth <= max_stack;
}

// The first of the five instructions of an operator kind (instructions.h).
Code operator_code(OperatorKind kind) {
    switch (kind) {
    case OP_ADD: return Code::add;
    case OP_SUB: return Code::subtract;
    case OP_MUL: return Code::multiply;
    case OP_DIV: return Code::divide;
    case OP_MOD: return Code::remainder;
    case OP_LT: return Code::less;
    case OP_GT: return Code::greater;
    case OP_LE: return Code::less_equal;
    case OP_GE: return Code::greater_equal;
    case OP_EQ: return Code::equal;
    case OP_NE: return Code::not_equal;
    default: return Code::binary;
    }
}

// A divisor for which whole_remainder's tests of the divisor always pass.
bool whole_divisor(double b) { return b != 0.0 && exact_whole(b); }

// Whether the operator itself fails on a non-finite operand, whatever
// follows: the dividend of a remainder (the instructions give up on it, and
// the reader's own test of the inner level gives its code). A test at the
// end of that operand's level is then not needed.
bool fails_on_non_finite(const Node& parent, bool left_operand) {
    return parent.code == Code::binary && parent.detail == OP_MOD && left_operand;
}

// Whether a non-finite operand always gives a non-finite result (or a
// failure): then the test at the end of an enclosing level catches it, and a
// test at the end of the inner level is not needed. Sums, differences,
// products, a sign, and the left operand of / and %.
bool passes_on_non_finite(const Node& parent, bool left_operand) {
    if (parent.code == Code::negate) return true;
    if (parent.code != Code::binary) return false;
    switch (parent.detail) {
    case OP_ADD:
    case OP_SUB:
    case OP_MUL: return true;
    case OP_DIV:
    case OP_MOD: return left_operand;
    default: return false;
    }
}

// Postfix order: operands before what applies to them. covered: a test of an
// enclosing level will see a non-finite value of this node.
bool emit_tree(Compiler& c, intptr_t index, bool covered) {
    const Node& node = c.nodes[index];
    switch (node.code) {
    case Code::constant:
    case Code::value:
        return emit(c, node.code, 0, node.name, node.constant, 1);
    case Code::apply: {
        // Every argument is a level of its own, whose value must be finite;
        // apply tests them all at once, sparing an instruction per argument.
        if (node.detail == 1) {  // one argument: a name's value is read by the apply itself
            const Node& argument = c.nodes[node.first];
            if (argument.code == Code::check_finite && c.nodes[argument.first].code == Code::value)
                return emit(c, Code::apply_value, 1, node.name, 0.0, 1, c.nodes[argument.first].name);
        }
        for (intptr_t k = node.first; k != -1; k = c.nodes[k].next) {
            const Node& argument = c.nodes[k];
            if (!(argument.code == Code::check_finite ? emit_tree(c, argument.first, true) : emit_tree(c, k, false)))
                return false;
        }
        // The arguments make way for one value.
        return emit(c, Code::apply, node.detail, node.name, 0.0, 1 - static_cast<intptr_t>(node.detail));
    }
    case Code::binary: {
        intptr_t left_index = node.first;
        intptr_t right_index = c.nodes[left_index].next;  // a binary node has both operands
        const auto kind = static_cast<OperatorKind>(node.detail);
        // A sum or a product is the same double either way round (and a NaN,
        // whose bits could differ, fails the level): a constant goes right,
        // where the operator reads it itself.
        // So does a name's value beside a longer operand: the operator reads
        // the name itself, after the longer one, with one value fewer on
        // the stack.
        const Code left_code = c.nodes[left_index].code;
        const Code right_code = c.nodes[right_index].code;
        if ((kind == OP_ADD || kind == OP_MUL) &&
            (left_code == Code::constant ||
             (left_code == Code::value && right_code != Code::value && right_code != Code::constant)))
            std::swap(left_index, right_index);
        const Node& left = c.nodes[left_index];
        const Node& right = c.nodes[right_index];
        const bool covered_left =
            fails_on_non_finite(node, true) || (covered && passes_on_non_finite(node, true));
        const Code first = operator_code(kind);
        auto form = [first](OperatorForm f) { return operator_form(first, f); };
        // A whole divisor: the remainder's shortcut tests only the dividend.
        if (kind == OP_MOD && right.code == Code::constant && whole_divisor(right.constant)) {
            if (left.code == Code::value)
                return emit(c, Code::remainder_value_whole, node.detail, 0, right.constant, 1, left.name);
            return emit_tree(c, left_index, covered_left) &&
                   emit(c, Code::remainder_whole, node.detail, 0, right.constant, 0);
        }
        // Operands that are names or constants are read by the operator itself.
        if (left.code == Code::value && right.code == Code::value)
            return emit(c, form(on_values), node.detail, right.name, 0.0, 1, left.name);
        if (left.code == Code::value && right.code == Code::constant)
            return emit(c, form(on_value_constant), node.detail, 0, right.constant, 1, left.name);
        if (!emit_tree(c, left_index, covered_left)) return false;
        if (right.code == Code::constant) return emit(c, form(on_constant), node.detail, 0, right.constant, 0);
        if (right.code == Code::value) return emit(c, form(on_value), node.detail, right.name, 0.0, 0);
        return emit_tree(c, right_index, covered && passes_on_non_finite(node, false)) &&
               emit(c, form(on_stack), node.detail, 0, 0.0, -1);
    }
    case Code::negate:
        return emit_tree(c, node.first, covered) && emit(c, node.code, 0, 0, 0.0, 0);
    case Code::logical_not:
        return emit_tree(c, node.first, false) && emit(c, node.code, 0, 0, 0.0, 0);
    case Code::check_finite:
        if (!emit_tree(c, node.first, true)) return false;
        return covered || emit(c, node.code, 0, 0, 0.0, 0);
    default:
        break;  // the other operator codes are made only here, never nodes
    }
    return false;
}

CompileResult finish(Compiler& c, const char* text, intptr_t target, intptr_t index_count, intptr_t value_offset,
                     CompiledExpression** out, const CompileMemory& memory) {
    c.instructions[c.instruction_count++] = Instruction{Code::stop, 0, 0, 0, {0.0}};
    const size_t instruction_bytes = static_cast<size_t>(c.instruction_count) * sizeof(Instruction);
    const size_t name_bytes = static_cast<size_t>(c.name_count) * sizeof(NameReference);
    const size_t found_bytes = static_cast<size_t>(c.name_count) * sizeof(const Quill_entry*);
    const size_t size = sizeof(CompiledExpression) + instruction_bytes + name_bytes + found_bytes;
    void* block = memory.take(memory.owner, size);
    if (block == nullptr) return CompileResult::out_of_memory;
    auto* compiled = new (block) CompiledExpression{};
    auto* bytes = static_cast<unsigned char*>(block) + sizeof(CompiledExpression);
    compiled->instructions = reinterpret_cast<Instruction*>(bytes);
    compiled->names = reinterpret_cast<NameReference*>(bytes + instruction_bytes);
    compiled->found = reinterpret_cast<const Quill_entry**>(bytes + instruction_bytes + name_bytes);
    if (instruction_bytes != 0) std::memcpy(compiled->instructions, c.instructions, instruction_bytes);
    if (name_bytes != 0) std::memcpy(compiled->names, c.names, name_bytes);
    compiled->instruction_count = c.instruction_count;
    compiled->name_count = c.name_count;
    compiled->deepest = c.deepest;
    compiled->text_length = c.p - text;
    compiled->target = target;
    compiled->index_count = index_count;
    compiled->value_offset = value_offset;
    compiled->value_count = 1;
    compiled->last_given = 0;
    compiled->rounding_matters = c.inexact.rounded();
    compiled->rounding = current_rounding();
    compiled->entry_depth = compiled->rounding_matters ? INTPTR_MAX : c.deepest;
    *out = compiled;
    return CompileResult::compiled;
}

// Compiles the whole text from c.p as evaluate_text reads it (depth 0, the
// text must end where the level ends) and emits it.
bool compile_whole(Compiler& c) {
    c.paren_depth = 0;
    intptr_t root = compile_level(c);
    if (root == refused || c.paren_depth != 0 || *c.p != 0) return false;
    return emit_tree(c, root, false);
}

void start(Compiler& c, const char* text) {
    c.p = text;
    c.paren_depth = 0;
    c.deepest = 0;
    c.nesting = 0;
    c.node_count = 0;
    c.name_count = 0;
    c.instruction_count = 0;
    c.stack_depth = 0;
}

void* take_from_heap(void*, size_t size) { return allocate(size); }

// Forms of their own, which release_compiled frees.
constexpr CompileMemory heap_memory{take_from_heap, nullptr};

}  // namespace

CompileResult compile_expression(const char* text, CompiledExpression** out, const CompileMemory& memory) {
    *out = nullptr;
    Compiler c;
    start(c, text);
    if (!compile_whole(c)) return CompileResult::not_covered;
    return finish(c, text, -1, 0, 0, out, memory);
}

CompileResult compile_assignment(const char* text, CompiledExpression** out, const CompileMemory& memory) {
    *out = nullptr;
    Compiler c;
    start(c, text);
    char name[QUILL_NAME_MAX + 1];
    const char* p = nullptr;
    if (read_name(skip_white(text), name, &p) != 0) return CompileResult::not_covered;
    intptr_t target = add_name(c, name);
    intptr_t index_count = 0;
    if (*p == '(') {
        // The indexes, read like an argument list and left on the stack.
        intptr_t list = compile_list(c, p);
        if (list == refused || c.paren_depth != 0) return CompileResult::not_covered;
        index_count = c.nodes[list].detail;
        if (index_count < 1 || index_count > 2) return CompileResult::not_covered;
        // The store refuses an index that is not finite (element_index), as
        // apply refuses such an argument: no test at the end of its level.
        for (intptr_t k = c.nodes[list].first; k != -1; k = c.nodes[k].next) {
            const bool tested = c.nodes[k].code == Code::check_finite;
            if (!emit_tree(c, tested ? c.nodes[k].first : k, tested)) return CompileResult::not_covered;
        }
        p = skip_white(c.p);
    }
    if (*p != '=') return CompileResult::not_covered;
    c.p = p + 1;
    if (!compile_whole(c)) return CompileResult::not_covered;
    return finish(c, text, target, index_count, p + 1 - text, out, memory);
}

CompileResult compile_expression(const char* text, CompiledExpression** out) {
    return compile_expression(text, out, heap_memory);
}

CompileResult compile_assignment(const char* text, CompiledExpression** out) {
    return compile_assignment(text, out, heap_memory);
}

CompileResult compile_values(const char* text, intptr_t count, bool in_parens, CompiledExpression** out) {
    *out = nullptr;
    if (count < 1 || count > max_stack) return CompileResult::not_covered;
    Compiler c;
    start(c, text);
    c.paren_depth = in_parens ? 1 : 0;
    intptr_t last_given = -1;
    for (intptr_t k = 0; k < count; ++k) {
        if (k > 0) {
            if (*c.p != ',') return CompileResult::not_covered;  // the text ended early, or at a ")"
            ++c.p;
        }
        c.p = skip_white(c.p);
        intptr_t root;
        if (has_class(*c.p, CC_LEVEL_END)) {
            root = add_node(c, Code::constant, 0, -1);  // an empty value, which leaves result alone
        } else {
            root = compile_level(c);
            last_given = k;
        }
        if (root == refused || !emit_tree(c, root, false)) return CompileResult::not_covered;
    }
    // Only the ")" that closes the list may end the last value inside one; a
    // value that ends at a ")" closes it (getargs refuses that while compiling).
    if (in_parens && *c.p != ')') return CompileResult::not_covered;
    CompileResult result = finish(c, text, -1, 0, 0, out, heap_memory);
    if (result == CompileResult::compiled) {
        (*out)->value_count = count;
        (*out)->last_given = last_given;
    }
    return result;
}

size_t compiled_size(const CompiledExpression& compiled) {
    return sizeof(CompiledExpression) + static_cast<size_t>(compiled.instruction_count) * sizeof(Instruction) +
           static_cast<size_t>(compiled.name_count) * (sizeof(NameReference) + sizeof(const Quill_entry*));
}

void release_compiled(CompiledExpression* compiled) {
    if (compiled != nullptr) release(compiled);
}

}  // namespace quill
