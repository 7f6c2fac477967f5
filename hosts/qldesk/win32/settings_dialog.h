// settings_dialog.h - dialog 102 on Windows: the settings form in its
// controls, 1001 enabled exactly while 1007 is clear, the defaults button,
// and OK that stores through the caller's check or shows why it cannot.
#pragma once

#include "windows_api.h"

#include <functional>
#include <string>

#include "settings.h"

namespace qldesk {

struct SettingsDialogSetup {
    SettingsForm shown;     // the form as the dialog opens
    SettingsForm defaults;  // what the defaults button (1020) shows
    std::string version;    // the library's version text, for the title
    // OK: checks and stores the form; the message (UTF-8) of the first
    // failed check, or an empty text when the form was stored.
    std::function<std::string(const SettingsForm&)> apply;
};

// Shows dialog 102 modally over owner; true when OK stored the form, false
// when it was cancelled or could not be made.
bool show_settings_dialog(HINSTANCE instance, HWND owner, const SettingsDialogSetup& setup);

}  // namespace qldesk
