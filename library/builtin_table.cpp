// builtin_table.cpp - placeholder load table: no built-in names yet.
// (Replaced by the built-in functions and constants.)

#include "builtin_table.h"

namespace quill {

const LetterLoadRecord builtin_load_table[QUILL_BUCKET_COUNT] = {};

}  // namespace quill
