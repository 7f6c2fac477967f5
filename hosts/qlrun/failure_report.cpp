// failure_report.cpp - words a failed run for a person: messages from the
// library, the failing line's text from the program.

#include "failure_report.h"

#include "cp932.h"
#include "result_text.h"
#include "statement_lines.h"

namespace qlrun {
namespace {

std::string code_line(const char* label, intptr_t code, const std::string& message) {
    return "  " + std::string(label) + " " + std::to_string(code) + ": " +
           (message.empty() ? std::string("(no message for this code)") : message) + "\n";
}

// Control bytes other than tabs would move the cursor or worse; they are
// shown in caret notation (^M for a carriage return).
std::string visible(std::string_view text) {
    std::string shown;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t') {
            shown += '^';
            shown += static_cast<char>(byte + 0x40);
        } else if (byte == 0x7F) {
            shown += "^?";
        } else {
            shown += c;
        }
    }
    return shown;
}

// The text of the line, each line of the file on a line of its own, the
// ones after the first indented under it.
std::string source_lines(const Failure& failure, std::string_view source, const char* ran_text) {
    auto span = find_statement_line(ran_text, failure.line);
    if (!span) return "  line " + std::to_string(failure.line) + ": (not in the program)\n";

    // An editor counts every line feed; say so where its count differs.
    intptr_t file_line = 1;
    for (size_t k = 0; k < span->begin; ++k)
        if (source[k] == '\n') ++file_line;
    std::string head = "  line " + std::to_string(failure.line);
    if (file_line != failure.line) head += " (line " + std::to_string(file_line) + " of the file)";
    head += ": ";

    std::string text = quill::platform::cp932_to_utf8(source.substr(span->begin, span->end - span->begin));
    std::string report = head;
    std::string indent(head.size(), ' ');
    size_t start = 0;
    for (;;) {
        size_t feed = text.find('\n', start);
        std::string_view piece = std::string_view(text).substr(start, feed == std::string::npos ? std::string::npos : feed - start);
        if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        if (start > 0) report += indent;
        report += visible(piece) + "\n";
        if (feed == std::string::npos) break;
        start = feed + 1;
    }
    return report;
}

}  // namespace

std::string explain_failure(const Failure& failure, std::string_view source, const char* ran_text) {
    using quill::host::code_message;
    std::string report = code_line("error", failure.code, code_message(failure.code));
    if (quill::host::is_statement_wrapper(failure.code)) {
        // The inner lookup knows only the expression codes; anything else
        // that got there (out of memory, say) still has a message of its own.
        std::string inner = quill::host::inner_code_message(failure.inner);
        if (inner.empty()) inner = code_message(failure.inner);
        report += code_line("inner error", failure.inner, inner);
    }
    if (failure.line < 0)
        report += "  no line: the failure belongs to the run as a whole, not to one statement\n";
    else
        report += source_lines(failure, source, ran_text);
    return report;
}

}  // namespace qlrun
