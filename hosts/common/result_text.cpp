// result_text.cpp - the two message lookups of the library, as strings.

#include "result_text.h"

#include "quill.h"

namespace quill::host {
namespace {

using Lookup = intptr_t(QUILL_CALL*)(intptr_t, char*, intptr_t);

// The first call, with no buffer, asks only for the length. A length of 0 or less gives an empty
// string. The buffer is one byte longer than the text and is trimmed back to length afterwards.
std::string looked_up(Lookup lookup, intptr_t code) {
    intptr_t length = lookup(code, nullptr, 0);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    lookup(code, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace

std::string code_message(intptr_t code) { return looked_up(Quill_get_message, code); }

std::string inner_code_message(intptr_t code) { return looked_up(Quill_get_inner_message, code); }

}  // namespace quill::host
