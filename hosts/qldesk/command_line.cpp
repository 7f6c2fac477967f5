// command_line.cpp - reads qldesk's options and its one file name.

#include "command_line.h"


#include "quill_version.h"

namespace qldesk {

const char* const usage_text =
    "usage: qldesk [--run] [FILE]\n"
    "Opens the QL BASIC dialog.\n"
    "  FILE        put FILE's full path into the source file name field\n"
    "  --run FILE  also run FILE once the dialog is shown\n"
    "  -h, --help  show this text\n"
    "  --version   show qldesk's version\n"
    "Without FILE the field shows the file of the last run.\n";

const char* const version_text = "qldesk (Quill) " QUILL_VERSION_TEXT "\n";

namespace {

CommandLine usage_error(std::string problem) {
    CommandLine line;
    line.action = CommandLine::Action::usage_error;
    line.problem = std::move(problem);
    return line;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool file_named = false;
    bool options_ended = false;
    for (const std::string& argument : arguments) {
        // A lone "-" is no option here: it can only be a file of that name.
        bool is_option = !options_ended && argument.size() > 1 && argument[0] == '-';
        if (is_option && argument == "--") {
            options_ended = true;
        } else if (is_option && argument == "--run") {
            line.run_at_start = true;
        } else if (is_option && (argument == "--help" || argument == "-h")) {
            line.action = CommandLine::Action::help;
        } else if (is_option && argument == "--version") {
            line.action = CommandLine::Action::version;
        } else if (is_option) {
            return usage_error("unknown option " + argument);
        } else if (file_named) {
            return usage_error("more than one file named");
        } else {
            line.file = argument;
            file_named = true;
        }
    }
    if (line.action == CommandLine::Action::open && line.run_at_start && !file_named)
        return usage_error("--run needs a file");
    return line;
}

}  // namespace qldesk
