// print_items.h - the items of the BASIC print statement that hosts offer:
// quoted text, expressions, chr, insspc and str, separated by ";".
//
// The walker writes each item's bytes as soon as the item is read, so output
// written before a failing item stays written. Where the bytes go is the
// host's choice (a console, a window, a file).
#pragma once

#include <cstddef>
#include <cstdint>

#include "quill.h"

namespace quill::host {

class ByteSink {
public:
    virtual void write(const char* bytes, size_t count) = 0;

protected:
    ~ByteSink() = default;
};

// Walks the argument text of a print statement (which it may alter while it
// works, putting every byte back) and writes the output into sink. A text that
// does not end with ";" ends with a line feed. Returns 0 or a result code.
intptr_t print_items(Quill_context* context, char* text, ByteSink& sink);

}  // namespace quill::host
