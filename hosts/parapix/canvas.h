// canvas.h - the picture that the three program threads draw into together:
// a 640 x 480 image of 32-bit pixels, black at start, and draw_lock, the one
// lock around every pixel write.
//
// A pixel write sets the pixel and marks it for the window in the same locked
// step. The window's thread takes the marked pixels over into its own screen
// image now and then (under the same lock) and repaints only from that copy,
// so painting never reads pixels that a program thread is writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lock.h"

namespace parapix {

inline constexpr int canvas_width = 640;
inline constexpr int canvas_height = 480;

// 0xFFRRGGBB, the layout of QImage::Format_RGB32.
using ScreenPixel = uint32_t;

// The screen pixel of a Windows colour value 0x00BBGGRR, the form that
// programs compute with mkrgb. Only the low 24 bits count.
constexpr ScreenPixel screen_pixel(uint32_t windows_colour) {
    return 0xFF000000u | (windows_colour & 0xFFu) << 16 | (windows_colour & 0xFF00u) |
           (windows_colour >> 16 & 0xFFu);
}

// A rectangle of pixels; empty when width or height is 0.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// Where else a pixel write goes, in the same locked step: the Windows
// window draws each pixel into its memory bitmap and its window as it comes.
class PixelSink {
public:
    // Under draw_lock, on the program thread that writes the pixel.
    virtual void draw_pixel(int x, int y, uint32_t windows_colour) = 0;

protected:
    ~PixelSink() = default;
};

class Canvas {
public:
    Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Any thread. x and y must lie inside the canvas (pset clamps them).
    void set_pixel(int x, int y, uint32_t windows_colour);

    // Before the threads start, or while none draws: every write from now
    // on also reaches sink (null: none).
    void set_sink(PixelSink* sink) { sink_ = sink; }
    // The window's thread, to copy from what the sink drew while no program
    // writes.
    quill::platform::Lock& draw_lock() const { return draw_lock_; }

    // The window's thread: copies every pixel written since the last call
    // into screen (canvas_width x canvas_height pixels, stride in pixels per
    // row) and gives the rectangle that changed.
    PixelRect take_changes(ScreenPixel* screen, size_t stride);

    // One pixel as the screen shows it, read under the lock.
    ScreenPixel pixel(int x, int y) const;

    // Pixel writes since the start; the benchmark and the tests count them.
    uint64_t write_count() const;

private:
    mutable quill::platform::Lock draw_lock_;
    std::vector<ScreenPixel> pixels_;
    PixelSink* sink_ = nullptr;
    // The bounding box of the pixels not yet taken over by the window.
    int changed_left_ = canvas_width, changed_top_ = canvas_height;
    int changed_right_ = -1, changed_bottom_ = -1;
    uint64_t write_count_ = 0;
};

}  // namespace parapix
