// surface.h - what the drawing statements draw on under Qt: the canvas
// (canvas.h), the window's note that a program drew (window.h), and text
// in the dialog font.
#pragma once

#include <cstdint>
#include <string>

#include "canvas.h"
#include "window.h"

namespace quill::gfx {

// cp932 text whose top-left corner is (x, y).
void draw_program_text(int64_t x, int64_t y, const std::string& cp932_text, Colour colour);

}  // namespace quill::gfx
