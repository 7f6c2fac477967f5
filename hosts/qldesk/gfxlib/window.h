// window.h - the graphics window's parts that the statements and the tests
// reach: showing the window again when a program draws, and saving the
// picture as PNG.
#pragma once

#include <QString>

#include <functional>

#include "shared_export.h"

class QWidget;

namespace quill::gfx {

// Called by every drawing statement; the first one of a run brings a window
// that the user closed back on screen (by a queued call, never waiting).
void note_program_drew();

// Forgets the note above; grp_start calls it.
void start_of_run();

// Writes the picture as a PNG file; false with a reason when it cannot.
QUILL_HOST_EXPORT bool save_png(const QString& path, QString* reason);

// How "画像を保存…" asks for the file name: a save dialog unless a test
// puts something else here. An empty name cancels.
QUILL_HOST_EXPORT void set_save_name_chooser(std::function<QString(QWidget* window)> chooser);

}  // namespace quill::gfx
