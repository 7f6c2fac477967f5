// print_statement.h - qlrun's one host statement, print, which writes its
// items to a file descriptor.
#pragma once

#include <cstdint>

#include "quill.h"

namespace qlrun {

// handler_data carries the file descriptor to write to (standard output).
intptr_t QUILL_CALL print_statement(Quill_context* context, char* args, uintptr_t args_length,
                                    void* handler_data);

}  // namespace qlrun
