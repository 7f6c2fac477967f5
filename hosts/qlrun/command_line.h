// command_line.h - what qlrun's command line asks for. Every option is
// opt-in: without one, qlrun prints exactly what it always printed.
#pragma once

#include <string>

namespace qlrun {

struct CommandLine {
    enum class Action { run, help, version, usage_error };
    Action action = Action::run;
    std::string file = "test.txt";  // "-" reads the program from standard input
    bool messages = false;          // -m: explain a failure for a person
    bool status = false;            // -s: exit status 1 when anything failed
    std::string problem;            // what was wrong, for usage_error
};

// Options may stand before or after the file; "--" ends them, so that a
// file named "-m" can still be run. Short options combine ("-ms").
CommandLine parse_command_line(int argc, const char* const* argv);

// The --help text, which also ends a usage error on standard error.
extern const char* const usage_text;

// The --version text: the program and the version of the Quill it belongs to.
extern const char* const version_text;

}  // namespace qlrun
