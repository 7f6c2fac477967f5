// standard_streams.h - bytes out unchanged, on every system: an unbuffered
// write of a whole block to a file descriptor, and standard streams that do
// not turn "\n" into "\r\n" (as Windows does in text mode), so a program's
// output is the same bytes on Linux and on Windows.
#pragma once

#include <cstddef>

namespace quill::platform {

// Standard input, output and error pass bytes unchanged (binary mode on Windows).
void use_binary_standard_streams();

// Writes every byte to the descriptor at once; false when it refuses them.
bool write_all(int descriptor, const char* bytes, size_t count);

}  // namespace quill::platform
