// canvas_gdi.cpp - the picture on Windows: a compatible bitmap selected into
// a memory device context, drawn with the graphics device interface's own
// shapes under the canvas lock, and the window told which part to repaint.

#include <cmath>
#include <string>

#include "surface.h"
#include "wide_text.h"

namespace quill::gfx {
namespace {

// Holds the picture on Windows in a screen-compatible bitmap selected into a memory device
// context. Every drawing method hands its painting to draw(), which runs it under the critical
// section and then invalidates the touched rectangle in the window that show_in recorded, so the
// window repaints later on its own. copy_to, pixels and pixel read the bitmap back under the same
// lock. The single Canvas is created on first use inside canvas(), black and 640 x 480, and
// coordinates reach it already clamped by gfxlib to 2^28, which fits the int that whole narrows
// them to.
int whole(int64_t value) { return static_cast<int>(value); }

// GDI rectangles exclude their right and bottom edges, so adding 1 keeps both ends in either
// order: corners(5, 2, 3, 2) gives {3, 2, 6, 3}, pixels 3 to 5 of row 2.
RECT corners(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    return RECT{whole(std::min(x0, x1)), whole(std::min(y0, y1)), whole(std::max(x0, x1)) + 1,
                whole(std::max(y0, y1)) + 1};
}

// The box is 2r + 1 pixels across: radius 2 at (10, 10) gives {8, 8, 13, 13}.
RECT around(int64_t cx, int64_t cy, int64_t radius) {
    return RECT{whole(cx - radius), whole(cy - radius), whole(cx + radius) + 1, whole(cy + radius) + 1};
}

// A pen and a brush of one colour (or no brush) selected for one drawing.
class Tools {
public:
    // An outline gets the stock null brush, so Ellipse and Pie leave the inside untouched.
    Tools(HDC dc, Colour colour, bool filled) : dc_(dc) {
        pen_ = CreatePen(PS_SOLID, 1, colour);
        brush_ = filled ? CreateSolidBrush(colour) : nullptr;
        old_pen_ = SelectObject(dc, pen_);
        old_brush_ = SelectObject(dc, filled ? brush_ : GetStockObject(NULL_BRUSH));
    }
    // The previous objects go back in before deleting, because a pen or brush still selected into
    // a device context cannot be deleted.
    ~Tools() {
        SelectObject(dc_, old_pen_);
        SelectObject(dc_, old_brush_);
        DeleteObject(pen_);
        if (brush_ != nullptr) DeleteObject(brush_);
    }
    Tools(const Tools&) = delete;
    Tools& operator=(const Tools&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HBRUSH brush_;
    HGDIOBJ old_pen_;
    HGDIOBJ old_brush_;
};

// Device y grows downward, so the sine is subtracted to turn counterclockwise on screen: radius 10
// at 90 degrees gives (cx, cy - 10).
POINT on_circle(int64_t cx, int64_t cy, int64_t radius, double degrees) {
    double radians = degrees * 3.14159265358979323846 / 180.0;
    return POINT{whole(cx + std::llround(radius * std::cos(radians))),
                 whole(cy - std::llround(radius * std::sin(radians)))};
}

}  // namespace

Canvas::Canvas() {
    InitializeCriticalSection(&lock_);
    HDC screen = GetDC(nullptr);
    memory_ = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    // The dialogs' font, without smoothing, so that text pixels are exact.
    font_ = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH,
                        L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
    SelectObject(memory_, font_);
    // Transparent background mode makes text change only the pixels of its glyphs.
    SetBkMode(memory_, TRANSPARENT);
    // resize comes last because it needs memory_ and the critical section.
    resize(640, 480);
}

// Sizes below 1 become 1. The bitmap is made against the screen because a fresh memory context
// holds only a monochrome bitmap. If creation fails, the old bitmap and size stay as they were.
void Canvas::resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    EnterCriticalSection(&lock_);
    if (width != width_ || height != height_) {
        HDC screen = GetDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        if (bitmap != nullptr) {
            HGDIOBJ previous = SelectObject(memory_, bitmap);
            if (bitmap_ != nullptr) DeleteObject(bitmap_);
            else original_bitmap_ = previous;
            bitmap_ = bitmap;
            width_ = width;
            height_ = height;
            RECT all{0, 0, width, height};
            FillRect(memory_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
    }
    LeaveCriticalSection(&lock_);
}

// Only window_ is read under the lock; the invalidation happens after leaving it, and FALSE asks
// for no background erase.
template <typename Draw>
void Canvas::draw(const RECT& touched, Draw&& paint) {
    EnterCriticalSection(&lock_);
    paint(memory_);
    HWND window = window_;
    LeaveCriticalSection(&lock_);
    // Collects the area into the window's update region; no message waits
    // in a queue per drawing, and the window repaints at its own pace.
    if (window != nullptr) {
        RECT area = touched;
        InflateRect(&area, 1, 1);
        InvalidateRect(window, &area, FALSE);
    }
}

void Canvas::clear(Colour colour) {
    draw(RECT{0, 0, width_, height_}, [&](HDC dc) {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, width_, height_};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    });
}

void Canvas::set_pixel(int64_t x, int64_t y, Colour colour) {
    // A point outside the picture returns before draw, so nothing is invalidated.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    draw(corners(x, y, x, y), [&](HDC dc) { SetPixelV(dc, whole(x), whole(y), colour); });
}

void Canvas::line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Colour colour) {
    draw(corners(x0, y0, x1, y1), [&](HDC dc) {
        Tools tools(dc, colour, false);
        MoveToEx(dc, whole(x0), whole(y0), nullptr);
        LineTo(dc, whole(x1), whole(y1));
        // A 1-pixel solid pen makes LineTo the only stroke, so the added end pixel completes a
        // line with both ends.
        SetPixelV(dc, whole(x1), whole(y1), colour);  // LineTo leaves out its end
    });
}

void Canvas::rect(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Colour colour, bool filled) {
    RECT area = corners(x0, y0, x1, y1);
    draw(area, [&](HDC dc) {
        HBRUSH brush = CreateSolidBrush(colour);
        // FrameRect paints a one-pixel border inside area, which already includes both corners.
        if (filled) FillRect(dc, &area, brush);
        else FrameRect(dc, &area, brush);
        DeleteObject(brush);
    });
}

void Canvas::circle(int64_t cx, int64_t cy, int64_t radius, Colour colour, bool filled) {
    RECT box = around(cx, cy, radius);
    draw(box, [&](HDC dc) {
        Tools tools(dc, colour, filled);
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
    });
}

void Canvas::pie(int64_t cx, int64_t cy, int64_t radius, Sector sector, Colour colour, bool filled) {
    // A whole turn goes to circle, because Pie with equal start and end points would draw the full
    // ellipse anyway, without the radii.
    if (sector.sweep >= 360.0) {
        circle(cx, cy, radius, colour, filled);
        return;
    }
    RECT box = around(cx, cy, radius);
    POINT from = on_circle(cx, cy, radius, sector.start);
    POINT to = on_circle(cx, cy, radius, sector.start + sector.sweep);
    draw(box, [&](HDC dc) {
        Tools tools(dc, colour, filled);
        if (sector.sweep <= 0.0) {
            // Equal angles: the bare radius.
            MoveToEx(dc, whole(cx), whole(cy), nullptr);
            LineTo(dc, from.x, from.y);
            SetPixelV(dc, from.x, from.y, colour);
            return;
        }
        // The arc direction is set on every call since it stays on the device context.
        SetArcDirection(dc, AD_COUNTERCLOCKWISE);
        Pie(dc, box.left, box.top, box.right, box.bottom, from.x, from.y, to.x, to.y);
    });
}

void Canvas::flood_fill(int64_t x, int64_t y, Colour colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // The filled extent is unknown beforehand, so the whole picture is invalidated.
    draw(RECT{0, 0, width_, height_}, [&](HDC dc) {
        HBRUSH brush = CreateSolidBrush(colour);
        HGDIOBJ old = SelectObject(dc, brush);
        // FLOODFILLSURFACE spreads over pixels of the seed's own colour, read with GetPixel just
        // before.
        ExtFloodFill(dc, whole(x), whole(y), GetPixel(dc, whole(x), whole(y)), FLOODFILLSURFACE);
        SelectObject(dc, old);
        DeleteObject(brush);
    });
}

void Canvas::text(int64_t x, int64_t y, const std::wstring& text, Colour colour) {
    // The -65536 bound matches the text length cut in gfxlib; the text is not measured, so the
    // area runs from (x, y) to the picture's bottom-right corner.
    if (x < -65536 || x >= width_ || y < -65536 || y >= height_) return;
    draw(RECT{whole(x), whole(y), width_, height_}, [&](HDC dc) {
        SetTextColor(dc, colour);
        TextOutW(dc, whole(x), whole(y), text.data(), static_cast<int>(text.size()));
    });
}

// Called when the window paints, to copy area from the picture at the same position.
void Canvas::copy_to(HDC target, const RECT& area) {
    EnterCriticalSection(&lock_);
    BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, memory_, area.left,
           area.top, SRCCOPY);
    LeaveCriticalSection(&lock_);
}

// rows must hold width_ x height_ 32-bit pixels; the result is true only when every row was
// copied.
bool Canvas::pixels(uint32_t* rows) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    EnterCriticalSection(&lock_);
    // The bitmap must not be selected while GetDIBits reads it.
    SelectObject(memory_, original_bitmap_);
    int copied = GetDIBits(memory_, bitmap_, 0, static_cast<UINT>(height_), rows, &info, DIB_RGB_COLORS);
    SelectObject(memory_, bitmap_);
    LeaveCriticalSection(&lock_);
    return copied == height_;
}

// GetPixel's COLORREF has the same 0x00BBGGRR layout as Colour, so it is returned as it is.
Colour Canvas::pixel(int x, int y) {
    EnterCriticalSection(&lock_);
    COLORREF value = GetPixel(memory_, x, y);
    LeaveCriticalSection(&lock_);
    return value;
}

// After a null window, drawing still paints the bitmap but invalidates nothing.
void Canvas::show_in(HWND window) {
    EnterCriticalSection(&lock_);
    window_ = window;
    LeaveCriticalSection(&lock_);
}

Canvas& canvas() {
    static Canvas the_canvas;
    return the_canvas;
}

// The canvas draws wide text, so the program's cp932 bytes are converted first.
void draw_program_text(int64_t x, int64_t y, const std::string& cp932_text, Colour colour) {
    canvas().text(x, y, platform::wide_from_cp932(cp932_text), colour);
}

}  // namespace quill::gfx
