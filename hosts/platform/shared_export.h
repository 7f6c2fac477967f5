// shared_export.h - marks the functions that a host's own shared library
// (qldesk's outside libraries, jotter) exports; everything else stays hidden.
#pragma once

#define QUILL_HOST_EXPORT __attribute__((visibility("default")))
