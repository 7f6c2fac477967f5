// gfxlib.h - the graphics library of qldesk: the 640 x 480 window titled
// "QL BASIC" that BASIC programs draw into, and the drawing statements.
//
// The window belongs to the GUI thread; grpWindow still runs on a thread of
// its own and lives as long as the window. Statements draw from the run
// thread into the window's image.
#pragma once

#include <cstdint>

#include "quill.h"
#include "shared_export.h"

// A window of the platform's own kind.
#ifdef _WIN32
struct HWND__;
using gfxlib_window = HWND__*;
#else
class QWidget;
using gfxlib_window = QWidget*;
#endif

// What qldesk hands to grpWindow, in this order.
struct graphics_params {
    void* instance;          // the module instance; nothing here needs it
    gfxlib_window owner;     // the main dialog
    gfxlib_window* window;   // where grpWindow writes its window
    const char* title;
    int32_t width;
    int32_t height;
};

// gfxlib's own result codes lie in -5200..-5299; each has a message
// (gfxlib_message) that the message library shows.

extern "C" {

// Thread procedure: has the window created on the GUI thread, writes it to
// *params->window, and returns once grp_destroy has destroyed it.
QUILL_HOST_EXPORT uint32_t grpWindow(graphics_params* params);

// The destroy request for grpWindow's window; call it on the GUI thread.
// The window is gone when it returns, and grpWindow's thread then ends.
// A null window cancels a window that grpWindow has not made yet, so that
// the thread ends all the same.
QUILL_HOST_EXPORT void grp_destroy(gfxlib_window window);

// Called right before and right after each run, on the run thread.
QUILL_HOST_EXPORT void grp_start(void);
QUILL_HOST_EXPORT void grp_end(void);

// The registered function "mkrgb" (3 arguments).
QUILL_HOST_EXPORT double QUILL_CALL user_f_mkrgb(double* arg_values, intptr_t arg_count,
                                                 intptr_t* error_word, intptr_t user_data);

// The message (UTF-8) of one of gfxlib's own result codes, or null.
QUILL_HOST_EXPORT const char* gfxlib_message(intptr_t code);

QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_gcls(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_line(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_rect(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_fillrect(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_circle(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_fillcircle(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_pie(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_fillpie(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_fill(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_textout(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_pset(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);

}
