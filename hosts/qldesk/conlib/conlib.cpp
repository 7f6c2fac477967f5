// conlib.cpp - placeholder until the console window lands: the pair exists,
// writes go to standard output, and the statements are not there yet.

#include "conlib.h"

#include <unistd.h>

struct conlib_input {};
struct conlib_output {};

namespace {
constexpr intptr_t not_built_yet = -1;
}

extern "C" {

bool conlib_alloc(console_handles* handles, quill::platform::Event*) {
    handles->input = new conlib_input;
    handles->output = new conlib_output;
    return true;
}

void conlib_wake(console_handles*) {}

void conlib_free(console_handles* handles) {
    delete handles->input;
    delete handles->output;
    handles->input = nullptr;
    handles->output = nullptr;
}

void conlib_write(console_handles*, const char* bytes, size_t count) {
    ssize_t written = ::write(1, bytes, count);
    (void)written;
}

const char* conlib_message(intptr_t) { return nullptr; }

#define CONLIB_PLACEHOLDER(name) \
    intptr_t QUILL_CALL name(Quill_context*, char*, uintptr_t, void*) { return not_built_yet; }
CONLIB_PLACEHOLDER(usr_cls)
CONLIB_PLACEHOLDER(usr_locate)
CONLIB_PLACEHOLDER(usr_print)
CONLIB_PLACEHOLDER(usr_color)
CONLIB_PLACEHOLDER(usr_input)
CONLIB_PLACEHOLDER(usr_sinput)
CONLIB_PLACEHOLDER(usr_inkey)
CONLIB_PLACEHOLDER(usr_eval)
CONLIB_PLACEHOLDER(usr_quill)
CONLIB_PLACEHOLDER(usr_setstr)

}
