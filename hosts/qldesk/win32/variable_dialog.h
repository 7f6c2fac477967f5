// variable_dialog.h - dialog 103 on Windows: the variables of a context in
// a report-mode list view, sorted by a click on a column's header with the
// rules of VariableRows.
#pragma once

#include "windows_api.h"

#include "quill.h"

namespace qldesk {

// Shows dialog 103 modally over owner and returns when it is closed; false
// when the dialog cannot be made.
bool show_variable_dialog(HINSTANCE instance, HWND owner, Quill_context& context);

}  // namespace qldesk
