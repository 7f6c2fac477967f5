// failure_report.h - the explanation that qlrun -m prints after the line
// and code of a failed run, for a person rather than a script.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qlrun {

struct Failure {
    intptr_t code = 0;
    intptr_t line = -1;   // the program record's error_line; -1 for none
    intptr_t inner = 0;   // error_inner, which a wrapper code (-200 to -212) carries
};

// The explanation, in UTF-8, each line indented by two spaces: the message of
// the code, the inner code and its message for a wrapper code, and the text
// of the failing line (from source, the program as it was read, in cp932)
// or "no line". ran_text is the program as it ran, brace blocks joined, of
// the same length as source; it tells where the line is.
std::string explain_failure(const Failure& failure, std::string_view source, const char* ran_text);

}  // namespace qlrun
