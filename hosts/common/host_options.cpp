// host_options.cpp - reads a host's command line.

#include "host_options.h"

#include <algorithm>

namespace quill::host {
namespace {

// Builds the result of a refused command line. The parser returns it at once, so any name or
// switches read before the fault are dropped.
HostOptions usage_error(std::string problem) {
    HostOptions options;
    options.action = HostOptions::Action::usage_error;
    options.problem = std::move(problem);
    return options;
}

}  // namespace

bool HostOptions::has(std::string_view option) const {
    return std::find(switches.begin(), switches.end(), option) != switches.end();
}

// Arguments are read in order. Help and version only set the action and reading goes on, so the
// later of the two wins. A later unknown option or a second name still turns the result into
// usage_error: with no own switches, {"--help", "-x"} gives "unknown option -x". An own switch
// given twice is recorded twice.
HostOptions parse_host_options(const std::vector<std::string>& arguments,
                               std::initializer_list<std::string_view> own_switches,
                               std::string_view what_name_is) {
    HostOptions options;
    bool name_given = false;
    bool options_ended = false;
    for (const std::string& argument : arguments) {
        // A lone "-" is no option here: it can only be a file of that name.
        bool is_option = !options_ended && argument.size() > 1 && argument[0] == '-';
        // After "--", every argument is a name, even "--help" or a second "--".
        if (is_option && argument == "--") {
            options_ended = true;
        } else if (is_option && (argument == "--help" || argument == "-h")) {
            options.action = HostOptions::Action::help;
        } else if (is_option && argument == "--version") {
            options.action = HostOptions::Action::version;
        } else if (is_option &&
                   std::find(own_switches.begin(), own_switches.end(), argument) != own_switches.end()) {
            options.switches.push_back(argument);
        } else if (is_option) {
            return usage_error("unknown option " + argument);
        } else if (name_given) {
            // With what_name_is "file", the arguments "a b" give "more than one file named".
            return usage_error("more than one " + std::string(what_name_is) + " named");
        } else {
            options.name = argument;
            name_given = true;
        }
    }
    return options;
}

}  // namespace quill::host
