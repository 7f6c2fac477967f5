// filelib.cpp - placeholder until the file statements land.

#include "filelib.h"

namespace {
constexpr intptr_t not_built_yet = -1;
}

extern "C" {

void filelib_close(file_state*) {}

double QUILL_CALL user_f_fsize(double*, intptr_t, intptr_t* error_word, intptr_t) {
    *error_word = not_built_yet;
    return 0;
}

const char* filelib_message(intptr_t) { return nullptr; }

#define FILELIB_PLACEHOLDER(name) \
    intptr_t QUILL_CALL name(Quill_context*, char*, uintptr_t, void*) { return not_built_yet; }
FILELIB_PLACEHOLDER(usr_open)
FILELIB_PLACEHOLDER(usr_read)
FILELIB_PLACEHOLDER(usr_write)
FILELIB_PLACEHOLDER(usr_fprint)
FILELIB_PLACEHOLDER(usr_close)

}
