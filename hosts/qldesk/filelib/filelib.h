// filelib.h - the file library of qldesk: the files a BASIC program opens,
// the file statements and the function "fsize".
//
// qldesk keeps one file_state for the process and hands its address to the
// file statements, to "fsize" and to filelib_close after each run.
#pragma once

#include <cstdint>

#include "quill.h"
#include "shared_export.h"

struct filelib_file;

// The open files of one program run. qldesk zero-initialises it, points
// temporary_variables at its program record's setting and passes its address;
// the files are filelib's own.
struct file_state {
    filelib_file* files[16];
    // The run's temporary_variables: a variable that read creates is
    // temporary while it is nonzero (null: never).
    const intptr_t* temporary_variables;
};

// filelib's own result codes lie in -5100..-5199; each has a message
// (filelib_message) that the message library shows.

extern "C" {

// Closes (and flushes) every file that the program left open. 0, or the code
// of the first file whose written data could not be kept (-5109).
QUILL_HOST_EXPORT intptr_t filelib_close(file_state* state);

// The registered function "fsize" (1 argument, user data = &file_state).
QUILL_HOST_EXPORT double QUILL_CALL user_f_fsize(double* arg_values, intptr_t arg_count,
                                                 intptr_t* error_word, intptr_t user_data);

// The message (UTF-8) of one of filelib's own result codes, or null.
QUILL_HOST_EXPORT const char* filelib_message(intptr_t code);

QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_open(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_read(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_write(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_fprint(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);
QUILL_HOST_EXPORT intptr_t QUILL_CALL usr_close(Quill_context* context, char* args, uintptr_t args_length, void* handler_data);

}
