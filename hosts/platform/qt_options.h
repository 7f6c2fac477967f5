// qt_options.h - Qt's own command-line options (-platform offscreen,
// -style=fusion, --display :1, ...), told apart without Qt, so that a host
// can check its own options before QApplication needs a display.
#pragma once

#include <string>
#include <vector>

namespace quill::platform {

// The arguments after the program's name, without Qt's own options and
// their values, in their order. Qt takes these out of argv itself once
// QApplication starts; checking what is left first means that a wrong
// option is refused even where no display could be opened.
std::vector<std::string> arguments_without_qt_options(int argc, const char* const* argv);

}  // namespace quill::platform
