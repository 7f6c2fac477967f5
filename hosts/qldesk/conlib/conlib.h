// conlib.h - the console library of qldesk: an 80 x 25 console window that
// BASIC programs write to and read from, and the console statements.
//
// qldesk keeps one console_handles record and passes its address as the
// handler_data of the console statements (input first, then output, then the
// run's temporary-variables setting).
#pragma once

#include <cstddef>
#include <cstdint>

#include "event.h"
#include "quill.h"
#include "shared_export.h"

// conlib's own result codes lie in -5000..-5099; each has a message
// (conlib_message) that the message library shows.

struct conlib_input;
struct conlib_output;
class QWidget;

struct console_handles {
    conlib_input* input;
    conlib_output* output;
    // The run's temporary_variables, which qldesk points at its program
    // record: a variable that input or inkey creates is temporary while it
    // is nonzero (null: never).
    const intptr_t* temporary_variables;
};

extern "C" {

// Opens the console window (call on the GUI thread) and fills input and
// output.
// Every wait of the console (input, sinput, ...) ends with -900 once
// stop_event is set. Returns false when the console cannot be made.
QUILL_HOST_EXPORT bool conlib_alloc(console_handles* handles, quill::platform::Event* stop_event);

// The window that the console opens beside, never over it (null: none).
QUILL_HOST_EXPORT void conlib_set_owner(console_handles* handles, QWidget* owner);

// Wakes every wait of the console so that it sees the stop event; qldesk
// calls it right after setting the event.
QUILL_HOST_EXPORT void conlib_wake(console_handles* handles);

// Closes the console window and frees what the pair holds.
QUILL_HOST_EXPORT void conlib_free(console_handles* handles);

// Writes program bytes (cp932) at the cursor, as print does.
QUILL_HOST_EXPORT void conlib_write(console_handles* handles, const char* bytes, size_t count);

// The message (UTF-8) of one of conlib's own result codes, or null.
QUILL_HOST_EXPORT const char* conlib_message(intptr_t code);

// The statements; handler_data is the console pair for the first seven and
// the program record of qldesk's host_state for eval, quill and setstr.
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_cls(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_locate(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_print(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_color(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_input(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_sinput(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_inkey(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_eval(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_quill(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_setstr(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);

}
