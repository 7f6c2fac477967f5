// variables.h - internal side of the variables interface.
#pragma once

#include <cstdint>

#include "quill.h"

namespace quill {

// Inserts a scalar variable with value 0.0 (ATTR_TEMP when temporary is
// nonzero). 1 created, 0 out of memory, -1 refused name.
intptr_t create_scalar(Quill_context* context, const char* name, intptr_t temporary);

// Describes a variable entry to a host. A scalar reports dim1 = dim2 = 1 when
// as_search is true (Quill_search_param) and 0, 0 otherwise (enumeration and
// assignment).
void describe_variable(const Quill_entry& entry, Quill_varinfo* info, bool as_search);

}  // namespace quill
