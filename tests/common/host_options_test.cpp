// The command line of the hosts with a window, and Qt's own options taken
// out before it is read: a table of argument lists and what they give.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_options.h"
#include "qt_options.h"

namespace {

using quill::host::HostOptions;
using Action = HostOptions::Action;

// Each row gives the arguments after the program name and what parse_host_options must make of
// them, with "--run" as the only switch it accepts. A help request wins over a name before it, and
// that name is still kept. An unknown option still gives a usage error even after "--help". After
// "--", a word starting with "-" is taken as the name, and a lone "-" is a name too.
TEST(HostOptions, ReadsHelpVersionSwitchesAndOneName) {
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::string name;
        bool run;
        std::string problem;
    } cases[] = {
        {{}, Action::open, "", false, ""},
        {{"prog.bas"}, Action::open, "prog.bas", false, ""},
        {{"--run", "prog.bas"}, Action::open, "prog.bas", true, ""},
        {{"-h"}, Action::help, "", false, ""},
        {{"prog.bas", "--help"}, Action::help, "prog.bas", false, ""},
        {{"--version"}, Action::version, "", false, ""},
        {{"--", "-odd.bas"}, Action::open, "-odd.bas", false, ""},
        {{"-"}, Action::open, "-", false, ""},
        {{"--bogus"}, Action::usage_error, "", false, "unknown option --bogus"},
        {{"--help", "-x"}, Action::usage_error, "", false, "unknown option -x"},
        {{"a.bas", "b.bas"}, Action::usage_error, "", false, "more than one file named"},
    };
    for (const Case& c : cases) {
        HostOptions options = quill::host::parse_host_options(c.arguments, {"--run"}, "file");
        // The first argument, or "(none)" for the empty list, labels a failing row; two rows both
        // begin with "prog.bas", so a failure there needs the other fields to tell them apart.
        std::string line = c.arguments.empty() ? "(none)" : c.arguments.front();
        EXPECT_EQ(options.action, c.action) << line;
        EXPECT_EQ(options.name, c.name) << line;
        EXPECT_EQ(options.has("--run"), c.run) << line;
        EXPECT_EQ(options.problem, c.problem) << line;
    }
}

// Each argv begins with "host", as a real argv does, and that word never appears in the result. An
// option such as "-platform" is removed together with the word after it, while "-style=fusion" is
// removed as one word. "-platformx" stays because it is not one of Qt's options, and a trailing
// "-platform" is removed even though its value is missing.
TEST(QtOptions, AreLeftOutWithTheirValues) {
    struct Case {
        std::vector<const char*> argv;
        std::vector<std::string> left;
    } cases[] = {
        {{"host", "-platform", "offscreen", "--bogus"}, {"--bogus"}},
        {{"host", "--platform", "offscreen", "prog.bas"}, {"prog.bas"}},
        {{"host", "-style=fusion", "-reverse", "-display", ":1", "x"}, {"x"}},
        {{"host", "-qmljsdebugger=port:1234", "--version"}, {"--version"}},
        // After "--" nothing is Qt's; an option without its value is Qt's still.
        {{"host", "--", "-platform", "a"}, {"--", "-platform", "a"}},
        {{"host", "-platformx", "-platform"}, {"-platformx"}},
    };
    // argv[1] labels a failure; every row has at least two words.
    for (const Case& c : cases)
        EXPECT_EQ(quill::platform::arguments_without_qt_options(static_cast<int>(c.argv.size()),
                                                                c.argv.data()),
                  c.left)
            << c.argv[1];
}

}  // namespace
