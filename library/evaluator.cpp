// evaluator.cpp - reads an expression once from left to right and turns it
// into one double. A level (up to a comma, a closing parenthesis or the end)
// is read token by token through a dispatch table of handlers; parentheses,
// argument lists and array indexes are levels of their own, read by
// recursion. The exports that evaluate come in through front_door.cpp.

#include "evaluator.h"

#include <array>
#include <cerrno>
#include <cmath>

#include "builtin_functions.h"
#include "char_classes.h"
#include "literals.h"
#include "name_reader.h"
#include "name_table.h"
#include "operators.h"
#include "result_codes.h"
#include "tokens.h"
#include "truncation.h"

namespace quill {
namespace {

// How deep parentheses, argument lists and array indexes may nest in one
// evaluation, whatever paren_limit says. One nesting costs a level record, an
// argument array and a few frames: about 1.1 KiB of stack (1.8 KiB with the
// address sanitizer), so 256 of them need about 300 KiB (470 KiB) and fit a
// thread with a 1 MiB stack with room to spare for the caller. Deeper texts
// are refused with -5.
constexpr intptr_t max_nesting = 256;

// What a handler tells the loop of its level.
enum class Step { go_on, level_end, failed };

using Handler = Step (*)(Reader&, Level&);

Step outcome(Reader& reader, intptr_t code) {
    if (code == 0) return Step::go_on;
    reader.failure = code;
    return Step::failed;
}

// Reads a nested level; refused with -5 when the nesting cap is reached.
intptr_t evaluate_nested(Reader& reader) {
    if (reader.nesting >= max_nesting) return code::nesting_too_deep;
    ++reader.nesting;
    intptr_t code = evaluate_level(reader);
    --reader.nesting;
    return code;
}

// Reads a parenthesized list of exactly count expressions (0..32) into
// values, starting at the "(" under the cursor, and steps over its ")".
intptr_t read_arguments(Reader& reader, double* values, intptr_t count) {
    Quill_context* context = reader.context;
    if (count == 0) {
        const char* p = skip_white(context->cursor + 1);
        if (*p != ')') {
            context->cursor = p;
            return code::close_paren_expected;
        }
        context->cursor = p + 1;
        return 0;
    }
    if (reader.nesting >= max_nesting) return code::nesting_too_deep;
    ++context->cursor;
    ++context->paren_depth;  // the ")" after the last argument ends its level and takes it back
    for (intptr_t k = 0; k < count; ++k) {
        context->cursor = skip_white(context->cursor);
        double value = 0.0;  // an empty argument
        if (!has_class(*context->cursor, CC_LEVEL_END)) {
            intptr_t code = evaluate_nested(reader);
            if (code != 0) return code;
            value = context->result;
        }
        const bool last = k == count - 1;
        if (*context->cursor != (last ? ')' : ',')) return last ? code::close_paren_expected : code::missing_comma;
        values[k] = value;
        ++context->cursor;
    }
    return 0;
}

Step call_function(Reader& reader, Level& level, const Quill_entry& entry) {
    const auto function = entry.payload.function;
    double arguments[QUILL_MAX_ARGUMENTS];
    intptr_t code = read_arguments(reader, arguments, function.arg_count);
    if (code != 0) return outcome(reader, code);

    double value;
    if (function.is_user == 0) {
        code = call_builtin(function.func.builtin, arguments, value);
        if (code != 0) return outcome(reader, code);
    } else {
        intptr_t error_word = 0;
        ++reader.host_calls;
        value = function.func.host(arguments, function.arg_count, &error_word, function.user_data);
        // Any nonzero word fails the evaluation, also a positive one.
        if (error_word != 0) return outcome(reader, error_word);
        errno = 0;
    }
    return outcome(reader, push_operand(level, value));
}

Step read_element(Reader& reader, Level& level, const Quill_entry* entry, const char* name) {
    const uintptr_t kind = entry->attr & (ATTR_ARRAY1 | ATTR_ARRAY2);
    const bool two_dimensional = kind == ATTR_ARRAY2;
    double indexes[2] = {0.0, 0.0};
    const intptr_t host_calls = reader.host_calls;
    intptr_t code = read_arguments(reader, indexes, two_dimensional ? 2 : 1);
    if (code != 0) return outcome(reader, code);
    if (reader.host_calls != host_calls) {
        // A host function in an index may have removed or replaced the array.
        entry = find_name(reader.context, name);
        if (entry == nullptr || (entry->attr & kind) == 0) return outcome(reader, code::unknown_name);
    }

    const intptr_t position = element_index(*entry, two_dimensional, indexes);
    if (position < 0) return outcome(reader, code::index_out_of_range);
    return outcome(reader, push_operand(level, entry->payload.array.data[position]));
}

// ---- Handlers of the dispatch table ----------------------------------------

Step handle_invalid(Reader& reader, Level&) { return outcome(reader, code::syntax_error); }

Step handle_number(Reader& reader, Level& level) {
    return outcome(reader, read_number(reader.context->cursor, level));
}

Step handle_name(Reader& reader, Level& level) {
    Quill_context* context = reader.context;
    char name[QUILL_NAME_MAX + 1];
    const char* p = nullptr;
    const intptr_t length = read_operand_name(context->cursor, name, &p);
    if (length < 0) return outcome(reader, code::number_too_long);
    context->cursor = p;  // on the follower

    const Quill_entry* entry = find_in_bucket(context->buckets[bucket_index(name[0])], name);
    if (entry == nullptr) {
        // An undefined name such as FFh is a hexadecimal literal.
        const char last = name[length - 1];
        if (length >= 2 && (last == 'h' || last == 'H'))
            return outcome(reader, parse_radix_digits(name, name + length - 1, 16, level));
        return outcome(reader, code::unknown_name);
    }
    if (entry->attr & (ATTR_ARRAY1 | ATTR_ARRAY2 | ATTR_FUNCTION)) {
        if (*p != '(') return outcome(reader, code::open_paren_expected);
        if (entry->attr & ATTR_FUNCTION) return call_function(reader, level, *entry);
        return read_element(reader, level, entry, name);
    }
    if (*p == '(') return outcome(reader, code::bad_variable_name);
    return outcome(reader, push_operand(level, entry->payload.value));
}

Step handle_additive(Reader& reader, Level& level) {
    return outcome(reader, read_additive_operator(reader.context->cursor, level));
}

Step handle_multiplicative(Reader& reader, Level& level) {
    return outcome(reader, read_multiplicative_operator(reader.context->cursor, level));
}

Step handle_single_operator(Reader& reader, Level& level) {
    return outcome(reader, read_single_operator(reader.context->cursor, level));
}

Step handle_compound_operator(Reader& reader, Level& level) {
    return outcome(reader, read_compound_operator(reader.context->cursor, level));
}

Step handle_open_paren(Reader& reader, Level& level) {
    Quill_context* context = reader.context;
    if (++context->paren_depth > context->paren_limit || reader.nesting >= max_nesting)
        return outcome(reader, code::nesting_too_deep);
    ++context->cursor;
    intptr_t code = evaluate_nested(reader);
    if (code != 0) return outcome(reader, code);
    code = push_operand(level, context->result);
    if (code != 0) return outcome(reader, code);
    // Step over the ")" that ended the inner level, or the "," at which it ended.
    if (*context->cursor != 0) ++context->cursor;
    return Step::go_on;
}

Step handle_close_paren(Reader& reader, Level&) {
    if (--reader.context->paren_depth < 0) return outcome(reader, code::unbalanced_parentheses);
    return Step::level_end;
}

Step handle_char_constant(Reader& reader, Level& level) {
    return outcome(reader, read_char_constant(reader.context->cursor, level));
}

Step handle_char_memory(Reader& reader, Level& level) {
    Quill_context* context = reader.context;
    if (context->char_memory == nullptr || context->char_memory_count < 1)
        return outcome(reader, code::no_char_memory);
    const intptr_t index = static_cast<unsigned char>(*context->cursor) - first_char_memory_byte;
    ++context->cursor;
    if (index >= context->char_memory_count) return outcome(reader, code::char_memory_out_of_range);
    return outcome(reader, push_operand(level, context->char_memory[index]));
}

Step handle_white(Reader& reader, Level&) {
    reader.context->cursor = skip_white(reader.context->cursor);
    return Step::go_on;
}

Step handle_level_end(Reader&, Level&) { return Step::level_end; }

// Each kind with its handler; the table below is filled from these pairs, so
// the order of TokenKind does not matter here.
struct KindHandler {
    TokenKind kind;
    Handler handler;
};

constexpr KindHandler kind_handlers[] = {
    {TOKEN_INVALID, handle_invalid},                     {TOKEN_NUMBER, handle_number},
    {TOKEN_NAME, handle_name},                           {TOKEN_ADDITIVE, handle_additive},
    {TOKEN_MULTIPLICATIVE, handle_multiplicative},       {TOKEN_SINGLE_OPERATOR, handle_single_operator},
    {TOKEN_COMPOUND_OPERATOR, handle_compound_operator}, {TOKEN_OPEN_PAREN, handle_open_paren},
    {TOKEN_CLOSE_PAREN, handle_close_paren},             {TOKEN_CHAR_CONSTANT, handle_char_constant},
    {TOKEN_CHAR_MEMORY, handle_char_memory},             {TOKEN_WHITE, handle_white},
    {TOKEN_LEVEL_END, handle_level_end},
};

constexpr std::array<Handler, TOKEN_KIND_COUNT> make_handlers() {
    std::array<Handler, TOKEN_KIND_COUNT> table{};
    for (const KindHandler& pair : kind_handlers) table[pair.kind] = pair.handler;
    return table;
}

constexpr std::array<Handler, TOKEN_KIND_COUNT> handlers = make_handlers();

constexpr bool every_kind_handled() {
    for (Handler handler : handlers)
        if (handler == nullptr) return false;
    return true;
}
static_assert(every_kind_handled());

}  // namespace

intptr_t evaluate_level(Reader& reader) {
    Quill_context* context = reader.context;
    context->cursor = skip_white(context->cursor);
    if (has_class(*context->cursor, CC_LEVEL_END)) {
        context->result = 0.0;
        return 0;
    }

    Level level;
    for (;;) {
        Step step = handlers[token_kind_of(*context->cursor)](reader, level);
        if (step == Step::go_on) continue;
        if (step == Step::failed) return reader.failure;
        break;
    }

    if (level.operand_count == 0 && level.op_count == 0) {  // () or an argument of blanks
        context->result = 0.0;
        return 0;
    }
    if (level.operand_count <= level.op_count) return code::syntax_error;  // 2+ or a lone -
    intptr_t code = reduce(level);
    if (code != 0) return code;
    if (!std::isfinite(level.operands[0])) return code::overflow;
    context->result = level.operands[0];
    return 0;
}

intptr_t evaluate(Quill_context* context) {
    Reader reader{context, 0, 0, 0};
    return evaluate_level(reader);
}

intptr_t evaluate_text(Quill_context* context, const char* text) {
    intptr_t host_calls;
    return evaluate_text(context, text, host_calls);
}

}  // namespace quill
