// host_command_line.h - jotter-host's arguments: --help, --version and the
// path of the library to load. They are read before Qt starts, Qt's own
// options left out, so that a wrong one is refused without a display.
#pragma once

#include <string>
#include <vector>

namespace jotter {

extern const char* const host_usage_text;
extern const char* const host_version_text;

struct HostCommandLine {
    enum class Action { open, help, version, usage_error };
    Action action = Action::open;
    std::string library;  // empty: the one beside jotter-host
    std::string problem;  // what was wrong, for usage_error
};

// The arguments after the program's name, Qt's own options left out.
HostCommandLine parse_host_command_line(const std::vector<std::string>& arguments);

}  // namespace jotter
