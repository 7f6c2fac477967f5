// command_line.h - qldesk's options: --run, --help, --version and one file name. Qt has
// taken its own options (-platform, ...) out of the arguments before these
// are read.
#pragma once

#include <string>

namespace qldesk {

extern const char* const usage_text;
// The --version text: the program and the version of the Quill it belongs to.
extern const char* const version_text;

struct CommandLine {
    enum class Action { open, help, version, usage_error };
    Action action = Action::open;
    bool run_at_start = false;
    std::string file;     // empty when none was named
    std::string problem;  // what was wrong, for usage_error
};

CommandLine parse_command_line(int argc, const char* const* argv);

}  // namespace qldesk
