// standard_streams.cpp - unbuffered descriptor writes and binary standard
// streams, with the POSIX and the Windows runtime calls side by side.

#include "standard_streams.h"

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quill::platform {

void use_binary_standard_streams() {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

bool write_all(int descriptor, const char* bytes, size_t count) {
    while (count > 0) {
#ifdef _WIN32
        // _write takes an unsigned int count; blocks are written in slices below 2 GiB.
        const unsigned slice = count > 0x40000000u ? 0x40000000u : static_cast<unsigned>(count);
        const long written = _write(descriptor, bytes, slice);
#else
        const long written = ::write(descriptor, bytes, count);
#endif
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace quill::platform
