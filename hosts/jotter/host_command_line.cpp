// host_command_line.cpp - reads jotter-host's arguments.

#include "host_command_line.h"

#include "quill_version.h"

namespace jotter {

// The help text for jotter-host; parse_host_command_line never prints it, it only reports the
// action and the caller shows the text.
const char* const host_usage_text =
    "usage: jotter-host [LIBRARY]\n"
    "Loads libjotter.so and opens the Jotter dialog, a one-line BASIC calculator.\n"
    "  LIBRARY     the path of libjotter.so (default: the one beside jotter-host)\n"
    "  -h, --help  show this text\n"
    "  --version   show jotter-host's version\n"
    "jotter-host ends when the Jotter dialog or its own window is closed.\n";

const char* const host_version_text = "jotter-host (Quill) " QUILL_VERSION_TEXT "\n";

// Arguments are read left to right and the action is overwritten by each later --help or
// --version, so "--version -h" gives help.
HostCommandLine parse_host_command_line(const std::vector<std::string>& arguments) {
    HostCommandLine line;
    bool options_ended = false;
    // Clears everything read so far, so a usage_error never carries a library or an earlier
    // action, only the problem.
    auto refuse = [&line](std::string problem) {
        line = HostCommandLine{};
        line.action = HostCommandLine::Action::usage_error;
        line.problem = std::move(problem);
        return line;
    };
    for (const std::string& argument : arguments) {
        // A lone "-" is no option: it can only be a file of that name.
        bool is_option = !options_ended && argument.size() > 1 && argument[0] == '-';
        if (is_option && argument == "--") {
            options_ended = true;
        } else if (is_option && (argument == "--help" || argument == "-h")) {
            line.action = HostCommandLine::Action::help;
        } else if (is_option && argument == "--version") {
            line.action = HostCommandLine::Action::version;
        } else if (is_option) {
            // Options are matched whole, so "-hv" or "--hel" lands here.
            return refuse("unknown option " + argument);
        } else if (!line.library.empty()) {
            // A second path is refused whether or not "--" came before it.
            return refuse("more than one library named");
        } else {
            line.library = argument;
        }
    }
    return line;
}

}  // namespace jotter
