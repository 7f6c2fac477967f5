// shapes.h - what the drawing statements hand to the canvas of either
// platform: a colour as programs see it, and the part of a circle that a
// pie or an arc covers.
#pragma once

#include <cstdint>

namespace quill::gfx {

// A colour as programs see it: the Windows value 0x00BBGGRR.
using Colour = uint32_t;

// Where an arc or a pie starts and how far it turns, in degrees,
// counterclockwise from three o'clock.
struct Sector {
    double start;
    double sweep;  // 0 < sweep <= 360
};

}  // namespace quill::gfx
