// jotter.h - the one function that libjotter.so exports.
//
// A program loads libjotter.so (dlopen) and calls JotterDlg on its GUI
// thread, with a QApplication running: it opens the Jotter dialog, a
// modeless tool window owned by parent (null for none), in which one line of
// BASIC is run and stopped. The caller's event loop drives the dialog, which
// deletes itself once it is closed (close() it to end it; a run in progress
// is stopped first). Returns the dialog, or null when it cannot be made.
//
// In the 32-bit build the function is stdcall, like the library's own
// exports: it removes its 4 bytes of arguments itself.
#pragma once

#include "quill.h"
#include "shared_export.h"

class QWidget;

extern "C" QUILL_HOST_EXPORT QWidget* QUILL_CALL JotterDlg(QWidget* parent);

// The type to cast the dlsym result to.
using JotterDlgFunction = QWidget*(QUILL_CALL*)(QWidget* parent);
