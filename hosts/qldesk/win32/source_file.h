// source_file.h - the two ways besides typing by which a source file's name
// reaches the name field of dialog 101 on Windows: the open-file dialog of
// button 1006 and files dropped onto the field.
#pragma once

#include "windows_api.h"

namespace qldesk {

// The open-file dialog: name holds the last chosen name (empty at first)
// and receives the chosen one. True when a file was chosen.
bool choose_source_file(HWND owner, wchar_t (&name)[MAX_PATH]);

// From now on, the first file dropped onto the field puts its full name
// into it; every other message goes to the field's own procedure.
void accept_dropped_files(HWND name_field);

}  // namespace qldesk
