// canvas.h - the picture behind the graphics window: one image that the
// drawing statements paint into from the run thread and the window copies
// from on the GUI thread.
//
// The image lock is the one signal between those two threads: every
// operation here takes it, and it records which part of the image changed
// so that the window repaints only that, on its own timer.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "shapes.h"
#include "shared_export.h"

namespace quill::gfx {

class QUILL_HOST_EXPORT Canvas {
public:
    Canvas(int width, int height);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Starts over with a new size, all black; the same size changes nothing.
    void resize(int width, int height);
    int width() const;
    int height() const;

    // Coordinates are whole pixels from the top-left corner; every shape is
    // clipped to the image and includes both of its ends or corners.
    void clear(Colour colour);
    void set_pixel(int64_t x, int64_t y, Colour colour);
    void line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Colour colour);
    void rect(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Colour colour, bool filled);
    void circle(int64_t cx, int64_t cy, int64_t radius, Colour colour, bool filled);
    void pie(int64_t cx, int64_t cy, int64_t radius, Sector sector, Colour colour, bool filled);
    // Paints the 4-connected area that has the colour of (x, y).
    void flood_fill(int64_t x, int64_t y, Colour colour);
    // UTF-8 text whose top-left corner is (x, y), in font, without smoothing.
    void text(int64_t x, int64_t y, const std::string& text, const QFont& font, Colour colour);

    // A copy of the whole picture (for saving and tests).
    QImage snapshot() const;

    // For the window: runs paint(image) with the image locked.
    template <typename Paint>
    void with_image(Paint&& paint) const {
        std::lock_guard lock(mutex_);
        paint(image_);
    }

    // The region changed since the last call, or an empty rectangle; cheap to
    // ask when nothing changed.
    QRect take_changed();

    // Every drawing bumps this count, so callers can tell that a statement drew.
    uint64_t drawings() const { return drawings_.load(std::memory_order_relaxed); }

private:
    void note_changed(const QRect& area);  // with mutex_ held
    void span(int64_t y, int64_t x0, int64_t x1, uint32_t rgb);  // with mutex_ held
    void plot(int64_t x, int64_t y, uint32_t rgb);                 // with mutex_ held
    uint32_t pixel(int64_t x, int64_t y) const;                    // with mutex_ held

    mutable std::mutex mutex_;
    QImage image_;  // never shared (snapshot deep-copies), so bits_ stays valid
    uint32_t* bits_ = nullptr;
    int64_t stride_ = 0;  // in pixels
    int64_t width_ = 0;
    int64_t height_ = 0;
    QRect changed_;
    std::atomic<bool> has_changes_{false};
    std::atomic<uint64_t> drawings_{0};
};

// The process's one canvas, 640 x 480 until grpWindow asks for another size.
QUILL_HOST_EXPORT Canvas& canvas();

// The pixel value that the image holds for a program's colour.
inline uint32_t to_rgb(Colour colour) {
    uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

}  // namespace quill::gfx
