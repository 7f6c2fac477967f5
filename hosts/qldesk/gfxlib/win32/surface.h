// surface.h - what the drawing statements draw on under Windows: the
// process's one canvas, a compatible bitmap of 640 x 480 pixels in a memory
// device context that the graphics window copies from when it paints.
//
// The canvas lock (a critical section) is the one signal between the run
// thread, which draws, and the window's thread, which copies.
#pragma once

#include "windows_api.h"

#include <cstdint>
#include <string>

#include "shapes.h"

namespace quill::gfx {

class Canvas {
public:
    Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Starts over with a new size, all black; the same size changes nothing.
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // Whole pixels from the top-left corner; every shape includes both of
    // its ends or corners.
    void clear(Colour colour);
    void set_pixel(int64_t x, int64_t y, Colour colour);
    void line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Colour colour);
    void rect(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Colour colour, bool filled);
    void circle(int64_t cx, int64_t cy, int64_t radius, Colour colour, bool filled);
    void pie(int64_t cx, int64_t cy, int64_t radius, Sector sector, Colour colour, bool filled);
    void flood_fill(int64_t x, int64_t y, Colour colour);
    void text(int64_t x, int64_t y, const std::wstring& text, Colour colour);

    // Copies the area of the picture into a device context (the window's, on paint).
    void copy_to(HDC target, const RECT& area);
    // The picture as rows of 32-bit BGRX pixels, top row first.
    bool pixels(uint32_t* rows);
    Colour pixel(int x, int y);

    // The window to tell when the picture changes (null: none yet).
    void show_in(HWND window);

private:
    template <typename Draw>
    void draw(const RECT& touched, Draw&& paint);

    CRITICAL_SECTION lock_;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ original_bitmap_ = nullptr;
    HFONT font_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    HWND window_ = nullptr;
};

// The process's one canvas, 640 x 480 until grpWindow asks for another size.
Canvas& canvas();

// Called by every drawing statement; the first one of a run brings a window
// that the user closed back on screen, without waiting for it.
void note_program_drew();

// cp932 text whose top-left corner is (x, y), in the dialog font.
void draw_program_text(int64_t x, int64_t y, const std::string& cp932_text, Colour colour);

// Writes the picture as a PNG file through the Windows imaging component;
// false when it cannot.
bool save_png(const wchar_t* path);

}  // namespace quill::gfx
