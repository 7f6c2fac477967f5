// host_options.h - the command line that the hosts with a window share:
// -h/--help, --version, "--" before a name that starts with "-", the host's
// own switches, and at most one name (a file to open, a library to load).
// Qt's own options are taken out before (qt_options.h).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quill::host {

struct HostOptions {
    enum class Action { open, help, version, usage_error };
    Action action = Action::open;
    std::string name;                   // empty when none was given
    std::vector<std::string> switches;  // the host's own switches that were given
    std::string problem;                // what was wrong, for usage_error

    bool has(std::string_view option) const;
};

// what_name_is says what the one name stands for in the problem of a
// second one ("more than one file named").
HostOptions parse_host_options(const std::vector<std::string>& arguments,
                               std::initializer_list<std::string_view> own_switches,
                               std::string_view what_name_is);

}  // namespace quill::host
