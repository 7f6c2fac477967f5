// join_brace_blocks.cpp - checks the braces of a program text and joins the
// lines of each block into one.

#include "join_brace_blocks.h"

#include "quoted_text.h"

namespace qlrun {
namespace {

using quill::host::next_character;
using quill::host::skip_character_constant;
using quill::host::skip_string;

// Steps over a string, a character constant or one character; the scanners
// work on const text, the position stays in the caller's writable buffer.
char* step_over(char* position) {
    const char* next = *position == '"'    ? skip_string(position)
                       : *position == '\'' ? skip_character_constant(position)
                                           : next_character(position);
    return position + (next - position);
}

// position is just behind a "{". Leaves it behind the closing "}" or at the
// end of the text.
bool join_block(char*& position) {
    while (*position != '\0') {
        switch (*position) {
        case '{':
            return false;
        case '}':
            *position++ = ' ';
            return true;
        case '\r':
        case '\n':
            *position++ = ' ';
            break;
        default:
            position = step_over(position);
        }
    }
    return true;
}

}  // namespace

bool join_brace_blocks(char* text) {
    char* position = text;
    while (*position != '\0') {
        switch (*position) {
        case '}':
            return false;
        case '{':
            *position++ = ' ';
            if (!join_block(position)) return false;
            break;
        default:
            position = step_over(position);
        }
    }
    return true;
}

}  // namespace qlrun
