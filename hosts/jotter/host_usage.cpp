// host_usage.cpp - jotter-host's usage and version texts.

#include "host_usage.h"

#include "quill_version.h"

namespace jotter {

// The help text for jotter-host, kept apart from the version text.
const char* const host_usage_text =
    "usage: jotter-host [LIBRARY]\n"
    "Loads libjotter.so and opens the Jotter dialog, a one-line BASIC calculator.\n"
    "  LIBRARY     the path of libjotter.so (default: the one beside jotter-host)\n"
    "  -h, --help  show this text\n"
    "  --version   show jotter-host's version\n"
    "jotter-host ends when the Jotter dialog or its own window is closed.\n";

// Adjacent literals join into one constant at compile time, so the license text follows the
// version line with nothing added after it.
const char* const host_version_text = "jotter-host (Quill) " QUILL_VERSION_TEXT "\n" QUILL_LICENSE_TEXT;

}  // namespace jotter
