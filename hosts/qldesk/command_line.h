// command_line.h - qldesk's options: --run, --help, --version and one file
// name. They are read before Qt starts, Qt's own options (-platform, ...)
// left out, so that a wrong one is refused without a display.
#pragma once

#include <string>
#include <vector>

#include "host_options.h"

namespace qldesk {

extern const char* const usage_text;
// The --version text: the program and the version of the Quill it belongs to.
extern const char* const version_text;

struct CommandLine {
    using Action = quill::host::HostOptions::Action;
    Action action = Action::open;
    bool run_at_start = false;
    std::string file;     // empty when none was named
    std::string problem;  // what was wrong, for usage_error
};

// The arguments after the program's name, Qt's own options left out.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

}  // namespace qldesk
