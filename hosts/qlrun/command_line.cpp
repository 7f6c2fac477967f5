// command_line.cpp - reads qlrun's options and its one file name.

#include "command_line.h"

#include <string_view>

#include "quill_version.h"

namespace qlrun {

// Ends with a newline, so it can follow a usage error's own line on standard error as well as
// answer --help on standard output.
const char* const usage_text =
    "usage: qlrun [-m] [-s] [FILE | -]\n"
    "Runs the BASIC program in FILE (test.txt when none is named; - reads it\n"
    "from standard input). A failed run prints its line and result code.\n"
    "\n"
    "  -m, --messages  after a failure, explain it: the message of the code,\n"
    "                  the inner code of a statement's expression and its\n"
    "                  message, and the text of the failing line\n"
    "  -s, --status    exit with status 1 when the program fails or cannot be\n"
    "                  run (file unreadable, wrong braces); 0 otherwise\n"
    "  -h, --help      show this text\n"
    "      --version   show qlrun's version\n"
    "\n"
    "Without -s the exit status is 0 after every run, also a failed one.\n";

// The version and license macros must be string literals, since they join this text by literal
// concatenation at compile time.
const char* const version_text = "qlrun (Quill) " QUILL_VERSION_TEXT "\n" QUILL_LICENSE_TEXT;

namespace {

// Sets the option of one short letter; false for a letter qlrun does not know.
bool set_short_option(CommandLine& line, char letter) {
    // Called once per letter of a group, so "-ms" sets both messages and status.
    switch (letter) {
    case 'm':
        line.messages = true;
        return true;
    case 's':
        line.status = true;
        return true;
    case 'h':
        line.action = CommandLine::Action::help;
        return true;
    default:
        return false;
    }
}

// Starts from a fresh CommandLine, so nothing read before the error survives.
CommandLine usage_error(std::string problem) {
    CommandLine line;
    line.action = CommandLine::Action::usage_error;
    line.problem = std::move(problem);
    return line;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine line;
    bool file_named = false;
    bool options_ended = false;
    for (int index = 1; index < argc; ++index) {
        std::string_view argument = argv[index];
        // A lone "-" is too short to be an option and falls through as the file name, meaning
        // standard input; after "--" every argument, even "-m", is a file.
        bool is_option = !options_ended && argument.size() > 1 && argument[0] == '-';
        if (is_option && argument == "--") {
            options_ended = true;
        } else if (is_option && argument == "--messages") {
            line.messages = true;
        } else if (is_option && argument == "--status") {
            line.status = true;
        } else if (is_option && argument == "--help") {
            // Each of these overwrites action, so the last one wins: "--help --version" gives
            // version.
            line.action = CommandLine::Action::help;
        } else if (is_option && argument == "--version") {
            line.action = CommandLine::Action::version;
        } else if (is_option && argument[1] != '-') {
            for (char letter : argument.substr(1))
                if (!set_short_option(line, letter))
                    return usage_error("unknown option -" + std::string(1, letter));
        } else if (is_option) {
            // Any other argument starting with "--" is an unknown long option.
            return usage_error("unknown option " + std::string(argument));
        } else if (file_named) {
            // A second name is refused, even after "--".
            return usage_error("more than one program named");
        } else {
            // Replaces the default "test.txt"; file_named keeps a later name from silently
            // replacing it.
            line.file = argument;
            file_named = true;
        }
    }
    return line;
}

}  // namespace qlrun
