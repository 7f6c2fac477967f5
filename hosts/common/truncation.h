// truncation.h - a statement argument as an integer: truncated toward zero,
// and a value outside the range (NaN too) becomes the most negative integer,
// as the library's own conversions do. The range tests are written so that
// NaN fails them.
#pragma once

#include <cstdint>

namespace quill::host {

inline int64_t truncate_to_int64(double value) {
    if (!(value > -9223372036854775809.0 && value < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(value);
}

inline int32_t truncate_to_int32(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace quill::host
