// scanning.h - the readings of value lists that the exports share. The
// quoted-item rules that every scanner follows are quoted_items.h.
#pragma once

#include <cstdint>

#include "quill.h"
#include "quoted_items.h"

namespace quill {

// The exported scanners hand back positions in the host's own text, which
// their signatures give as char*.
inline char* writable(const char* p) { return const_cast<char*>(p); }

// The readings of Quill_getargs (values from start, white space before it
// skipped) and Quill_get_parenargs (values inside the "(" at open), *text
// moved as those calls leave it.
intptr_t read_value_list(Quill_context* context, char** text, const char* start, double* values, intptr_t count);
intptr_t read_parenthesized_list(Quill_context* context, char** text, const char* open, double* values,
                                 intptr_t count);

}  // namespace quill
