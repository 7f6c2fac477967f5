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

const char* const version_text = "qldesk (Quill) " QUILL_VERSION_TEXT "\n" QUILL_LICENSE_TEXT;

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
    // Action, file name and problem come straight from the shared parser; this function adds only
    // one check of its own.
    quill::host::HostOptions options = quill::host::parse_host_options(arguments, {"--run"}, "file");
    CommandLine line;
    line.action = options.action;
    line.run_at_start = options.has("--run");
    line.file = options.name;
    line.problem = options.problem;
    // The check applies only while the action is still open. With "qldesk --run" alone this gives
    // a usage_error and "--run needs a file"; with "qldesk --run a.bas" the action stays open with
    // run_at_start true. Help, version and the parser's own errors pass unchanged.
    if (line.action == CommandLine::Action::open && line.run_at_start && line.file.empty()) {
        line.action = CommandLine::Action::usage_error;
        line.problem = "--run needs a file";
    }
    return line;
}

}  // namespace qldesk
