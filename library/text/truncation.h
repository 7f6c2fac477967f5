// truncation.h - doubles truncated toward zero into integers, the one rule
// for indexes, counts and bitwise operands in the library and for the
// arguments of the hosts' statements and print items.
//
// A value outside the integer's range, and NaN, gives the most negative
// integer, as the processor's own conversion does; no value is undefined.
#pragma once

#include <cstdint>

namespace quill {

inline int64_t truncate_to_int64(double value) {
    // -2^63 is representable; 2^63 is the first value out of range. NaN fails both tests.
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) return static_cast<int64_t>(value);
    return INT64_MIN;
}

inline int32_t truncate_to_int32(double value) {
    // Everything above -2^31 - 1 truncates to -2^31 or more.
    if (value > -2147483649.0 && value < 2147483648.0) return static_cast<int32_t>(value);
    return INT32_MIN;
}

}  // namespace quill
