// standard_input.h - reading a whole program from a stream whose size is not
// known beforehand (a pipe), with the checks that a program file gets.
#pragma once

#include <cstdio>
#include <optional>

#include "load_source.h"

namespace qlrun {

// Reads the stream to its end. Gives nothing when it delivers no bytes, more
// than a signed 32-bit count of them, fails to read, or cannot be buffered.
std::optional<quill::host::SourceText> read_source_stream(std::FILE* stream);

}  // namespace qlrun
