// print_items.cpp - walks the items of a print statement and writes them.
//
// An item is quoted text, an expression, or one of the words chr, insspc and
// str followed by white space and its operand. Expressions end at the next
// ";" outside parentheses, strings and character constants.

#include "print_items.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "name_reader.h"
#include "quoted_text.h"
#include "truncation.h"

namespace quill::host {
namespace {

constexpr intptr_t syntax_error = QUILL_SYNTAX_ERROR;
constexpr intptr_t function_domain = QUILL_FUNCTION_DOMAIN;
constexpr intptr_t bad_variable_name = QUILL_BAD_VARIABLE_NAME;
constexpr intptr_t out_of_memory = QUILL_OUT_OF_MEMORY;

constexpr char newline = '\n';

bool is_whitespace(char byte) { return has_class(byte, CC_WHITE); }

char* skip_whitespace(char* position) {
    while (is_whitespace(*position)) ++position;
    return position;
}

// The word in any mix of case, with a white-space byte right behind it: "chr 65"
// is the chr item, while "chr(65)" and "chr65" are expressions.
bool starts_item_word(const char* position, std::string_view word) {
    for (size_t index = 0; index < word.size(); ++index) {
        unsigned char byte = static_cast<unsigned char>(position[index]);
        if (byte == '\0' || std::tolower(byte) != word[index]) return false;
    }
    return is_whitespace(position[word.size()]);
}

// Evaluates the expression that starts at position and runs to the next ";"
// (or the end); position is left on that ";" or the end.
intptr_t evaluate_item(Quill_context* context, char*& position, double& value) {
    char* end = Quill_search_char(position, ";");
    char terminator = *end;
    *end = '\0';
    context->expr_text = position;
    intptr_t code = Quill(context);
    *end = terminator;
    position = end;
    value = context->result;
    return code;
}

void write_spaces(ByteSink& sink, int32_t count) {
    // Written from a fixed block of spaces, so that a large count needs no
    // memory of its own.
    static constexpr char spaces[] =
        "                                                                "
        "                                                                ";
    constexpr int32_t block = sizeof spaces - 1;
    while (count > 0) {
        int32_t part = count < block ? count : block;
        sink.write(spaces, static_cast<size_t>(part));
        count -= part;
    }
}

// str name: the elements of a one-dimensional array, up to the first 0, as
// bytes. position is left on the ";" or the end behind the operand.
intptr_t print_array_text(Quill_context* context, char*& position, ByteSink& sink) {
    // The operand is all of the item: the name ends only at the ";" or the
    // end, so "str a+b" asks for the name "a+b" and is refused as such.
    char name[QUILL_NAME_MAX + 1];
    const char* after = nullptr;
    if (read_name_bytes(
            position, name, &after, [](char byte) { return byte == '\0' || byte == ';'; }, is_whitespace,
            LongName::fails) < 0)
        return bad_variable_name;
    position += after - position;

    Quill_varinfo info{};
    if (Quill_search_param(context, name, &info) != 1 || info.var_kind != 1)
        return bad_variable_name;

    intptr_t count = 0;
    while (count < info.dim1 && info.values[count] != 0.0) ++count;
    if (count == 0) return 0;

    char* bytes = static_cast<char*>(std::malloc(static_cast<size_t>(count)));
    if (bytes == nullptr) return out_of_memory;
    for (intptr_t index = 0; index < count; ++index)
        bytes[index] = static_cast<char>(truncate_to_int64(info.values[index]) & 0xFF);
    sink.write(bytes, static_cast<size_t>(count));
    std::free(bytes);
    return 0;
}

}  // namespace

intptr_t print_items(Quill_context* context, char* text, ByteSink& sink) {
    char* position = text;
    for (;;) {
        char byte = *position;
        if (byte == '\0') {
            sink.write(&newline, 1);
            return 0;
        }
        if (byte == ' ' || byte == '\t') {
            position = skip_whitespace(position);
            continue;
        }
        if (byte == ';') {
            // A ";" at the very end keeps the line open.
            position = skip_whitespace(position + 1);
            if (*position == '\0') return 0;
            continue;
        }
        if (byte == '"') {
            const char* end = find_string_end(position);
            sink.write(position + 1, static_cast<size_t>(end - (position + 1)));
            position += end - position;
            if (*position == '"') ++position;
            position = skip_whitespace(position);
            if (*position != ';' && *position != '\0') return syntax_error;
            continue;
        }

        intptr_t code = 0;
        double value = 0.0;
        if (starts_item_word(position, "chr")) {
            position += 4;
            code = evaluate_item(context, position, value);
            if (code != 0) return code;
            char character = static_cast<char>(truncate_to_int64(value) & 0xFF);
            sink.write(&character, 1);
        } else if (starts_item_word(position, "insspc")) {
            position += 7;
            code = evaluate_item(context, position, value);
            if (code != 0) return code;
            int32_t count = truncate_to_int32(value);
            if (count < 0) return function_domain;
            write_spaces(sink, count);
        } else if (starts_item_word(position, "str")) {
            position += 4;
            code = print_array_text(context, position, sink);
            if (code != 0) return code;
        } else {
            code = evaluate_item(context, position, value);
            if (code != 0) return code;
            char formatted[32];
            int length = std::snprintf(formatted, sizeof formatted, "%.16G", value);
            sink.write(formatted, static_cast<size_t>(length));
        }
    }
}

}  // namespace quill::host
