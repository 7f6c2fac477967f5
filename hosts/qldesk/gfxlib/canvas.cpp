// canvas.cpp - exact raster drawing into the graphics window's image: lines,
// rectangles, circles and pies from integer arithmetic, a scan-line flood
// fill, and text without smoothing. Every operation clips to the image and
// walks only the rows or columns that lie inside it, so huge coordinates
// cost no more than small ones.

#include "canvas.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace quill::gfx {
namespace {

// Floor of a / b for b > 0.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Half the width of the disc of radius r in the row dy from its centre: the
// largest e with e^2 + dy^2 <= r^2 + r (the pixels whose centres lie within
// r + 1/2), or -1 outside the disc.
int64_t disc_extent(int64_t radius, int64_t dy) {
    if (dy < -radius || dy > radius) return -1;
    int64_t limit = radius * radius + radius - dy * dy;
    auto extent = static_cast<int64_t>(std::sqrt(static_cast<double>(limit)));
    while (extent * extent > limit) --extent;
    while ((extent + 1) * (extent + 1) <= limit) ++extent;
    return extent;
}

// The angle of the pixel offset (dx, dy) in degrees, 0 to 360, counterclockwise
// from three o'clock (screen y grows downwards).
double angle_of(int64_t dx, int64_t dy) {
    double degrees = std::atan2(static_cast<double>(-dy), static_cast<double>(dx)) * 180.0 / M_PI;
    return degrees < 0 ? degrees + 360.0 : degrees;
}

bool in_sector(const Sector& sector, int64_t dx, int64_t dy) {
    if (sector.sweep >= 360.0 || (dx == 0 && dy == 0)) return true;
    double offset = std::fmod(angle_of(dx, dy) - sector.start, 360.0);
    if (offset < 0) offset += 360.0;
    // A hair of slack so that pixels exactly on an edge ray count.
    return offset <= sector.sweep + 1e-9 || offset >= 360.0 - 1e-9;
}

}  // namespace

Canvas::Canvas(int width, int height) { resize(width, height); }

void Canvas::resize(int width, int height) {
    std::lock_guard lock(mutex_);
    // The same size keeps the picture: a program may have drawn before the
    // window was made.
    if (!image_.isNull() && image_.width() == std::max(width, 1) &&
        image_.height() == std::max(height, 1))
        return;
    image_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image_.fill(to_rgb(0));
    bits_ = reinterpret_cast<uint32_t*>(image_.bits());
    stride_ = image_.bytesPerLine() / 4;
    width_ = image_.width();
    height_ = image_.height();
    changed_ = image_.rect();
    has_changes_.store(true, std::memory_order_release);
}

int Canvas::width() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(width_);
}

int Canvas::height() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(height_);
}

void Canvas::note_changed(const QRect& area) {
    QRect inside = area & QRect(0, 0, static_cast<int>(width_), static_cast<int>(height_));
    drawings_.fetch_add(1, std::memory_order_relaxed);
    if (inside.isEmpty()) return;
    changed_ = changed_.isEmpty() ? inside : changed_.united(inside);
    has_changes_.store(true, std::memory_order_release);
}

QRect Canvas::take_changed() {
    if (!has_changes_.load(std::memory_order_acquire)) return {};
    std::lock_guard lock(mutex_);
    QRect area = changed_;
    changed_ = QRect();
    has_changes_.store(false, std::memory_order_relaxed);
    return area;
}

uint32_t Canvas::pixel(int64_t x, int64_t y) const { return bits_[y * stride_ + x]; }

void Canvas::plot(int64_t x, int64_t y, uint32_t rgb) {
    if (x >= 0 && x < width_ && y >= 0 && y < height_) bits_[y * stride_ + x] = rgb;
}

void Canvas::span(int64_t y, int64_t x0, int64_t x1, uint32_t rgb) {
    if (y < 0 || y >= height_) return;
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, width_ - 1);
    if (x0 > x1) return;
    std::fill(bits_ + y * stride_ + x0, bits_ + y * stride_ + x1 + 1, rgb);
}

// A rectangle from two corners, for note_changed; the clamping keeps it
// inside int while covering every pixel inside the image.
static QRect bounds(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    auto clamp = [](int64_t value) {
        return static_cast<int>(std::clamp<int64_t>(value, -1, 1 << 20));
    };
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    return QRect(QPoint(clamp(x0), clamp(y0)), QPoint(clamp(x1), clamp(y1)));
}

void Canvas::clear(Colour colour) {
    std::lock_guard lock(mutex_);
    image_.fill(to_rgb(colour));
    note_changed(image_.rect());
}

void Canvas::set_pixel(int64_t x, int64_t y, Colour colour) {
    std::lock_guard lock(mutex_);
    drawings_.fetch_add(1, std::memory_order_relaxed);
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
    bits_[y * stride_ + x] = to_rgb(colour);
    QRect dot(static_cast<int>(x), static_cast<int>(y), 1, 1);
    changed_ = changed_.isEmpty() ? dot : changed_.united(dot);
    has_changes_.store(true, std::memory_order_release);
}

// The pixel of each column (or row, for steep lines) is the one nearest to
// the ideal line, halves rounded to the larger coordinate; the line is always
// walked from its left (or top) end, so both directions give the same pixels.
void Canvas::line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Colour colour) {
    std::lock_guard lock(mutex_);
    uint32_t rgb = to_rgb(colour);
    bool steep = std::llabs(y1 - y0) > std::llabs(x1 - x0);
    // Walk along the major axis as "u", the minor one as "v".
    int64_t u0 = steep ? y0 : x0, v0 = steep ? x0 : y0;
    int64_t u1 = steep ? y1 : x1, v1 = steep ? x1 : y1;
    if (u0 > u1) {
        std::swap(u0, u1);
        std::swap(v0, v1);
    }
    int64_t du = u1 - u0, dv = v1 - v0;
    int64_t u_limit = steep ? height_ : width_;
    int64_t from = std::max<int64_t>(u0, 0), to = std::min<int64_t>(u1, u_limit - 1);
    for (int64_t u = from; u <= to; ++u) {
        int64_t v = du == 0 ? v0 : v0 + floor_div(2 * dv * (u - u0) + du, 2 * du);
        if (steep) plot(v, u, rgb);
        else plot(u, v, rgb);
    }
    note_changed(bounds(x0, y0, x1, y1));
}

void Canvas::rect(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Colour colour, bool filled) {
    std::lock_guard lock(mutex_);
    uint32_t rgb = to_rgb(colour);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (filled) {
        int64_t from = std::max<int64_t>(y0, 0), to = std::min<int64_t>(y1, height_ - 1);
        for (int64_t y = from; y <= to; ++y) span(y, x0, x1, rgb);
    } else {
        span(y0, x0, x1, rgb);
        span(y1, x0, x1, rgb);
        int64_t from = std::max<int64_t>(y0, 0), to = std::min<int64_t>(y1, height_ - 1);
        for (int64_t y = from; y <= to; ++y) {
            plot(x0, y, rgb);
            plot(x1, y, rgb);
        }
    }
    note_changed(bounds(x0, y0, x1, y1));
}

// The outline of a circle is exactly the edge of its disc: the disc's pixels
// that have a side neighbour outside it. So a filled circle covers its
// outline, and the outline has no gaps at any radius.
void Canvas::circle(int64_t cx, int64_t cy, int64_t radius, Colour colour, bool filled) {
    pie(cx, cy, radius, Sector{0.0, 360.0}, colour, filled);
}

void Canvas::pie(int64_t cx, int64_t cy, int64_t radius, Sector sector, Colour colour,
                 bool filled) {
    std::unique_lock lock(mutex_);
    uint32_t rgb = to_rgb(colour);
    bool whole = sector.sweep >= 360.0;
    int64_t from = std::max<int64_t>(cy - radius, 0), to = std::min<int64_t>(cy + radius, height_ - 1);
    for (int64_t y = from; y <= to; ++y) {
        int64_t dy = y - cy;
        int64_t extent = disc_extent(radius, dy);
        if (filled) {
            if (whole) {
                span(y, cx - extent, cx + extent, rgb);
                continue;
            }
            int64_t left = std::max<int64_t>(cx - extent, 0);
            int64_t right = std::min<int64_t>(cx + extent, width_ - 1);
            for (int64_t x = left; x <= right; ++x)
                if (in_sector(sector, x - cx, dy)) plot(x, y, rgb);
            continue;
        }
        // Edge pixels of this row: |dx| above the narrower neighbour row's extent.
        int64_t inner = std::min(disc_extent(radius, dy - 1), disc_extent(radius, dy + 1));
        int64_t first = std::min(inner + 1, extent);
        for (int side = -1; side <= 1; side += 2) {
            int64_t a = cx + side * first, b = cx + side * extent;
            int64_t left = std::max<int64_t>(std::min(a, b), 0);
            int64_t right = std::min<int64_t>(std::max(a, b), width_ - 1);
            for (int64_t x = left; x <= right; ++x)
                if (whole || in_sector(sector, x - cx, dy)) plot(x, y, rgb);
        }
    }
    note_changed(bounds(cx - radius, cy - radius, cx + radius, cy + radius));
    if (whole) return;

    // The two radii that close the pie, to the arc's ends.
    lock.unlock();
    for (double degrees : {sector.start, sector.start + sector.sweep}) {
        double radians = degrees * M_PI / 180.0;
        auto end_x = cx + static_cast<int64_t>(std::llround(static_cast<double>(radius) * std::cos(radians)));
        auto end_y = cy - static_cast<int64_t>(std::llround(static_cast<double>(radius) * std::sin(radians)));
        line(cx, cy, end_x, end_y, colour);
    }
}

void Canvas::flood_fill(int64_t x, int64_t y, Colour colour) {
    std::lock_guard lock(mutex_);
    drawings_.fetch_add(1, std::memory_order_relaxed);
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
    uint32_t rgb = to_rgb(colour);
    uint32_t target = pixel(x, y);
    if (target == rgb) return;

    int64_t min_x = x, max_x = x, min_y = y, max_y = y;
    std::vector<std::pair<int64_t, int64_t>> seeds{{x, y}};
    while (!seeds.empty()) {
        auto [seed_x, seed_y] = seeds.back();
        seeds.pop_back();
        if (pixel(seed_x, seed_y) != target) continue;
        int64_t left = seed_x, right = seed_x;
        while (left > 0 && pixel(left - 1, seed_y) == target) --left;
        while (right < width_ - 1 && pixel(right + 1, seed_y) == target) ++right;
        std::fill(bits_ + seed_y * stride_ + left, bits_ + seed_y * stride_ + right + 1, rgb);
        min_x = std::min(min_x, left);
        max_x = std::max(max_x, right);
        min_y = std::min(min_y, seed_y);
        max_y = std::max(max_y, seed_y);
        // One seed per run of the old colour in the rows above and below.
        for (int64_t row : {seed_y - 1, seed_y + 1}) {
            if (row < 0 || row >= height_) continue;
            bool in_run = false;
            for (int64_t column = left; column <= right; ++column) {
                bool matches = pixel(column, row) == target;
                if (matches && !in_run) seeds.emplace_back(column, row);
                in_run = matches;
            }
        }
    }
    drawings_.fetch_sub(1, std::memory_order_relaxed);  // note_changed counts it
    note_changed(bounds(min_x, min_y, max_x, max_y));
}

void Canvas::text(int64_t x, int64_t y, const std::string& text, const QFont& font,
                  Colour colour) {
    std::lock_guard lock(mutex_);
    // Text that starts this far out cannot reach the image.
    constexpr int64_t reach = 1 << 16;
    if (x < -reach || x > reach || y < -reach || y > reach) {
        drawings_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    QFont sharp = font;
    sharp.setStyleStrategy(QFont::NoAntialias);
    QRect drawn;
    {
        QPainter painter(&image_);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setFont(sharp);
        painter.setPen(QColor::fromRgb(to_rgb(colour)));
        painter.drawText(QRect(static_cast<int>(x), static_cast<int>(y), reach, reach),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                         &drawn);
    }
    bits_ = reinterpret_cast<uint32_t*>(image_.bits());
    note_changed(drawn.adjusted(-1, -1, 1, 1));
}

QImage Canvas::snapshot() const {
    std::lock_guard lock(mutex_);
    return image_.copy();
}

Canvas& canvas() {
    static Canvas the_canvas(640, 480);
    return the_canvas;
}

}  // namespace quill::gfx
