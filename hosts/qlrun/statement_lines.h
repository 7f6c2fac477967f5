// statement_lines.h - finds the text of a line as the interpreter numbers
// lines, so that a failure's line can be shown as the program has it.
//
// The interpreter counts a line feed where a statement ends and inside the
// quoted text of a host statement (@print), but not inside a double-quoted
// string of any other statement. A line as it counts them may therefore span
// several lines of the file; this finds all of them. The scan follows the
// interpreter's rules for the options qlrun runs with (a colon does not end
// a comment, quotes do not protect a comment, host statements need "@").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qlrun {

struct LineSpan {
    size_t begin = 0;  // offset of the line's first byte
    size_t end = 0;    // offset of the line feed that ends it, or of the NUL
};

// text is the program as the interpreter ran it (brace blocks joined);
// line counts from 1. Gives nothing for a line the text does not have.
std::optional<LineSpan> find_statement_line(const char* text, intptr_t line);

}  // namespace qlrun
