// shared_export.h - marks the functions that a host's own shared library
// (qldesk's outside libraries, jotter) exports; everything else stays hidden.
// On Windows a module-definition file beside each DLL names its exports
// instead, so that the export table is exactly the list written there.
#pragma once

#ifdef _WIN32
#define QUILL_HOST_EXPORT
#else
#define QUILL_HOST_EXPORT __attribute__((visibility("default")))
#endif
