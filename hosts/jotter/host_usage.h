// host_usage.h - jotter-host's usage and version texts; its
// arguments (--help, --version and the path of the library to load) are
// the command line that the hosts with a window share (host_options.h).
#pragma once

namespace jotter {

extern const char* const host_usage_text;
extern const char* const host_version_text;

}  // namespace jotter
