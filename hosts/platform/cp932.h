// cp932.h - conversions between the programs' cp932 bytes and the UTF-8 that
// windows and terminals show. Bytes that do not convert become U+FFFD (or
// "?" on the way back) instead of ending the text, so nothing after them is
// lost.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quill::platform {

std::string cp932_to_utf8(std::string_view bytes);
std::string utf8_to_cp932(std::string_view text);

}  // namespace quill::platform
