// variables.h - internal side of the variables interface.
#pragma once

#include <cstdint>

#include "quill.h"

namespace quill {

// Copies a name into an entry's name field, reading at most 34 bytes of it.
// False (and nothing copied) when the name is longer than 33 characters.
bool set_entry_name(Quill_entry& entry, const char* name);

// Inserts a scalar variable with value 0.0 (ATTR_TEMP when temporary is
// nonzero). 1 created, 0 out of memory, -1 refused name.
intptr_t create_scalar(Quill_context* context, const char* name, intptr_t temporary);

// Describes a variable entry to a host. A scalar reports dim1 = dim2 = 1 when
// as_search is true (Quill_search_param) and 0, 0 otherwise (enumeration and
// assignment).
void describe_variable(const Quill_entry& entry, Quill_varinfo* info, bool as_search);

}  // namespace quill
