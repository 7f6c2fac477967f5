// quoted_text.cpp - the skip rules for strings and character constants.

#include "quoted_text.h"

namespace quill::host {

const char* next_character(const char* position) {
    if (*position == '\0') return position;
    if (is_lead_byte(static_cast<unsigned char>(*position)) && position[1] != '\0')
        return position + 2;
    return position + 1;
}

const char* skip_character_constant(const char* position) {
    bool escaped = false;
    for (int offset = 1; offset <= 3; ++offset) {
        char byte = position[offset];
        // The text ends before the constant closes: the quote was an ordinary
        // character, as in the apostrophe of "don't" at the end of a print
        // item. Stepping over the quote alone lets the string around it close.
        if (byte == '\0') return position + 1;
        if (byte == '\'' && !escaped) return position + offset + 1;
        // A backslash escapes the byte after it, unless it is escaped itself.
        escaped = byte == '\\' && !escaped;
    }
    return position + 2;
}

const char* find_string_end(const char* position) {
    const char* scan = position + 1;
    while (*scan != '\0' && *scan != '"') {
        // A double quote inside a character constant does not end the string.
        scan = *scan == '\'' ? skip_character_constant(scan) : next_character(scan);
    }
    return scan;
}

const char* skip_string(const char* position) {
    const char* end = find_string_end(position);
    return *end == '"' ? end + 1 : end;
}

}  // namespace quill::host
