// canvas.cpp - pixel writes under draw_lock and the hand-over of the changed
// pixels to the window.

#include "canvas.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace parapix {

Canvas::Canvas() : pixels_(size_t{canvas_width} * canvas_height, screen_pixel(0)) {}

void Canvas::set_pixel(int x, int y, uint32_t windows_colour) {
    ScreenPixel value = screen_pixel(windows_colour);
    // draw_lock: the pixel and its mark for the window change together.
    std::lock_guard lock(draw_lock_);
    pixels_[size_t(y) * canvas_width + size_t(x)] = value;
    if (sink_ != nullptr) sink_->draw_pixel(x, y, windows_colour);
    changed_left_ = std::min(changed_left_, x);
    changed_right_ = std::max(changed_right_, x);
    changed_top_ = std::min(changed_top_, y);
    changed_bottom_ = std::max(changed_bottom_, y);
    ++write_count_;
}

PixelRect Canvas::take_changes(ScreenPixel* screen, size_t stride) {
    // draw_lock: the window copies while no program writes.
    std::lock_guard lock(draw_lock_);
    if (changed_right_ < 0) return {};
    PixelRect changed{changed_left_, changed_top_, changed_right_ - changed_left_ + 1,
                      changed_bottom_ - changed_top_ + 1};
    for (int row = changed.y; row < changed.y + changed.height; ++row) {
        std::memcpy(screen + size_t(row) * stride + size_t(changed.x),
                    &pixels_[size_t(row) * canvas_width + size_t(changed.x)],
                    size_t(changed.width) * sizeof(ScreenPixel));
    }
    changed_left_ = canvas_width;
    changed_top_ = canvas_height;
    changed_right_ = changed_bottom_ = -1;
    return changed;
}

ScreenPixel Canvas::pixel(int x, int y) const {
    std::lock_guard lock(draw_lock_);
    return pixels_[size_t(y) * canvas_width + size_t(x)];
}

uint64_t Canvas::write_count() const {
    std::lock_guard lock(draw_lock_);
    return write_count_;
}

}  // namespace parapix
