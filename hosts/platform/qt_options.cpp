// qt_options.cpp - the table of Qt's own options and the walk that leaves
// them out.

#include "qt_options.h"

#include <iterator>
#include <string_view>

namespace quill::platform {
namespace {

struct QtOption {
    std::string_view name;  // without its dash
    bool takes_value;
};

// What QGuiApplication, QApplication and the X11 platform plugin take.
constexpr QtOption qt_options[] = {
    {"platform", true},   {"platformpluginpath", true}, {"platformtheme", true},
    {"plugin", true},     {"qwindowgeometry", true},    {"geometry", true},
    {"qwindowtitle", true}, {"title", true},            {"qwindowicon", true},
    {"icon", true},       {"session", true},            {"display", true},
    {"name", true},       {"visual", true},             {"ncols", true},
    {"style", true},      {"stylesheet", true},         {"reverse", false},
    {"widgetcount", false}, {"nograb", false},          {"dograb", false},
    {"sync", false},      {"cmap", false},
};

// How many arguments Qt takes at argument: 0 when it is not Qt's.
int qt_option_length(std::string_view argument, bool has_next) {
    if (argument.size() < 2 || argument[0] != '-') return 0;
    // Qt takes "--platform" as "-platform".
    std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
    if (name.starts_with("qmljsdebugger=")) return 1;
    for (const QtOption& option : qt_options) {
        if (name == option.name) return option.takes_value && has_next ? 2 : 1;
        // "-style=fusion" and the like carry their value.
        if (option.takes_value && name.size() > option.name.size() &&
            name.starts_with(option.name) && name[option.name.size()] == '=')
            return 1;
    }
    return 0;
}

}  // namespace

std::vector<std::string> arguments_without_qt_options(int argc, const char* const* argv) {
    std::vector<std::string> left;
    for (int index = 1; index < argc;) {
        std::string_view argument = argv[index];
        // Past "--" everything is the program's, as its own parser says.
        if (argument == "--") {
            for (; index < argc; ++index) left.emplace_back(argv[index]);
            break;
        }
        int length = qt_option_length(argument, index + 1 < argc);
        if (length == 0) {
            left.emplace_back(argument);
            length = 1;
        }
        index += length;
    }
    return left;
}

}  // namespace quill::platform
