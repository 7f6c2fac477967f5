// load_source.h - reading a BASIC program file whole, as every host does.
//
// The bytes arrive unchanged (no newline translation) with a NUL behind
// them, which is what the program record asks of its text.
#pragma once

#include "whole_file.h"

namespace quill::host {

using quill::platform::FreeBlock;
using SourceText = quill::platform::WholeFile;

// Gives nothing when the file cannot be opened, is empty, holds more bytes
// than a signed 32-bit count, cannot be buffered, or does not deliver every
// byte. The file is closed in every case.
inline std::optional<SourceText> load_source(const char* file_name) {
    return quill::platform::read_whole_file(file_name);
}

}  // namespace quill::host
