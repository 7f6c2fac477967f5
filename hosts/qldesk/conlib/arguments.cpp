// arguments.cpp - reading the argument texts of the console statements.

#include "arguments.h"

#include <cctype>
#include <cstring>

#include "quoted_text.h"
#include "truncation.h"

namespace conlib {
namespace {

using quill::truncate_to_int64;

// An explicit list of the six blank bytes, so the result does not depend on the locale.
bool is_whitespace(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
           byte == '\r';
}

// The byte is cast to unsigned char because isalnum on a negative char (any byte above 0x7F) is
// undefined.
bool is_name_character(char byte) {
    return std::isalnum(static_cast<unsigned char>(byte)) || byte == '_';
}

// Trims in place by writing NULs over trailing blanks, so "  x  " becomes "x" inside the same
// buffer.
char* trim(char* text) {
    text = skip_blanks(text);
    size_t length = std::strlen(text);
    while (length > 0 && is_whitespace(text[length - 1])) text[--length] = '\0';
    return text;
}

// The name when the piece is a name and nothing else.
bool plain_name(const char* piece, std::string& name) {
    // " ab_1 " gives "ab_1" and true; "a+b" gives false because '+' ends the name before the end
    // of the piece.
    name.clear();
    while (is_whitespace(*piece)) ++piece;
    while (is_name_character(*piece)) name += *piece++;
    while (is_whitespace(*piece)) ++piece;
    return *piece == '\0' && !name.empty();
}

}  // namespace

bool is_blank(const char* text) {
    while (is_whitespace(*text)) ++text;
    return *text == '\0';
}

char* skip_blanks(char* text) {
    while (is_whitespace(*text)) ++text;
    return text;
}

// Pieces point into text, which is split in place, and they last as long as that buffer does. "a,
// b" gives "a" and "b"; "a," gives "a" and an empty piece; empty text gives one empty piece.
std::vector<char*> split_arguments(char* text) {
    std::vector<char*> pieces;
    for (;;) {
        char* end = Quill_search_char(text, ",");
        bool last = *end == '\0';
        *end = '\0';
        pieces.push_back(trim(text));
        if (last) return pieces;
        text = end + 1;
    }
}

intptr_t evaluate(Quill_context* context, const char* piece, double& value) {
    context->expr_text = piece;
    intptr_t result = Quill(context);
    // The value is copied even when the result reports a failure.
    value = context->result;
    return result;
}

// Only a piece that is a bare name can create a variable; an expression or an element gives 0 and
// creates nothing, as does a name that exists already. From Quill_new_param, 1 means created, 0
// means out_of_memory, and anything else means bad_variable_name.
intptr_t create_if_missing(Quill_context* context, const char* piece, intptr_t temporary) {
    std::string name;
    if (!plain_name(piece, name)) return 0;
    if (name.size() > QUILL_NAME_MAX) return code::bad_variable_name;
    Quill_varinfo info{};
    if (Quill_search_param(context, name.c_str(), &info) == 1) return 0;
    // The length check above bounds this copy, which includes the NUL.
    std::memcpy(info.name, name.c_str(), name.size() + 1);
    info.var_kind = 0;
    info.is_temp = temporary != 0 ? 1 : 0;
    intptr_t created = Quill_new_param(context, &info);
    if (created == 1) return 0;
    return created == 0 ? code::out_of_memory : code::bad_variable_name;
}

intptr_t find_target(Quill_context* context, char* piece, double*& target) {
    if (is_blank(piece)) return code::bad_variable_name;
    Quill_varinfo info{};
    intptr_t first = 0;
    intptr_t second = 0;
    char* position = piece;
    intptr_t result = Quill_get_paramname(context, &position, &info, &first, &second);
    if (result != 0) return result;
    // The whole piece must be one variable reference; text left after it is a syntax_error.
    if (!is_blank(position)) return code::syntax_error;
    // Elements are stored with the first index running fastest: with dim1 10, first 2 and second
    // 3, the target is values + 32.
    if (info.var_kind == 0) target = info.values;
    else if (info.var_kind == 1) target = info.values + first;
    else target = info.values + first + info.dim1 * second;
    return 0;
}

intptr_t find_text_array(Quill_context* context, const char* piece, Quill_varinfo& info) {
    std::string name;
    if (!plain_name(piece, name) || name.size() > QUILL_NAME_MAX) return code::not_a_text_array;
    if (Quill_search_param(context, name.c_str(), &info) != 1 || info.var_kind != 1)
        return code::not_a_text_array;
    return 0;
}

std::string array_text(const Quill_varinfo& info) {
    std::string bytes;
    // Reading stops at the first 0 or at dim1 values. Each value is truncated, and only its low 8
    // bits are kept, so 321.0 becomes 65.
    for (intptr_t index = 0; index < info.dim1 && info.values[index] != 0.0; ++index)
        bytes += static_cast<char>(truncate_to_int64(info.values[index]) & 0xFF);
    return bytes;
}

intptr_t store_text(const Quill_varinfo& info, const std::string& bytes) {
    // A terminating 0 must fit as well: with dim1 5, at most 4 bytes can be stored.
    if (static_cast<intptr_t>(bytes.size()) + 1 > info.dim1) return code::text_too_long;
    for (size_t index = 0; index < bytes.size(); ++index)
        info.values[index] = static_cast<unsigned char>(bytes[index]);
    info.values[bytes.size()] = 0.0;
    return 0;
}

// Without an opening quote, only the blanks are skipped and prompt is left untouched. For "Name";
// a, the text is Name, with_semicolon is true, and text ends up just past the ';'. An unclosed
// quote, or no ';' or ',' after it, is a syntax_error.
intptr_t read_prompt(char*& text, Prompt& prompt) {
    char* position = skip_blanks(text);
    if (*position != '"') {
        text = position;
        return 0;
    }
    const char* end = quill::host::find_string_end(position);
    if (*end != '"') return code::syntax_error;
    prompt.text.assign(position + 1, static_cast<size_t>(end - (position + 1)));
    prompt.given = true;
    position = skip_blanks(position + (end - position) + 1);
    if (*position != ';' && *position != ',') return code::syntax_error;
    prompt.with_semicolon = *position == ';';
    text = position + 1;
    return 0;
}

}  // namespace conlib
