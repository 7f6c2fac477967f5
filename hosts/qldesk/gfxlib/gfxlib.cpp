// gfxlib.cpp - the drawing statements and "mkrgb": each reads its numbers
// through the context, checks them and draws into the canvas. The same on
// every platform: what they draw on is the platform's surface.h (qt/ over
// canvas.cpp and window.cpp, win32/ over a compatible bitmap).

#include "gfxlib.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "print_items.h"
#include "surface.h"

namespace quill::gfx {
namespace {

constexpr intptr_t bad_colour = -5201;
constexpr intptr_t negative_radius = -5202;
constexpr intptr_t wrong_argument_count = -5203;

constexpr intptr_t comma_missing = QUILL_MISSING_COMMA;  // from Quill_getargs

// Coordinates are clamped to this far out, which keeps the integer
// arithmetic of the raster code exact and cannot change what is visible.
constexpr double coordinate_limit = 1 << 28;
constexpr double radius_limit = 1 << 27;

constexpr double largest_colour = 0xFFFFFF;

bool is_whitespace(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
           byte == '\r';
}

// Reads exactly count comma-separated numbers; text left behind them, or
// too few, is wrong_argument_count. With more_follows, the numbers must be
// followed by a comma, and text is left behind it.
intptr_t read_numbers(Quill_context* context, char*& text, double* values, intptr_t count,
                      bool more_follows = false) {
    intptr_t code = Quill_getargs(context, &text, values, count);
    if (code == comma_missing && *context->cursor == '\0') return wrong_argument_count;
    if (code != 0) return code;
    if (more_follows) {
        if (*text != ',') return wrong_argument_count;
        ++text;
        return 0;
    }
    while (is_whitespace(*text)) ++text;
    return *text == '\0' ? 0 : wrong_argument_count;
}

int64_t coordinate(double value) {
    return static_cast<int64_t>(std::clamp(value, -coordinate_limit, coordinate_limit));
}

intptr_t to_colour(double value, Colour& colour) {
    double whole = std::trunc(value);
    if (!(whole >= 0 && whole <= largest_colour)) return bad_colour;
    colour = static_cast<Colour>(whole);
    return 0;
}

intptr_t to_radius(double value, int64_t& radius) {
    double whole = std::trunc(value);
    if (whole < 0) return negative_radius;
    radius = static_cast<int64_t>(std::min(whole, radius_limit));
    return 0;
}

// The statements with corners: line, rect, fillrect.
template <typename Draw>
intptr_t two_points(Quill_context* context, char* args, Draw&& draw) {
    double values[5];
    Colour colour;
    if (intptr_t code = read_numbers(context, args, values, 5)) return code;
    if (intptr_t code = to_colour(values[4], colour)) return code;
    draw(coordinate(values[0]), coordinate(values[1]), coordinate(values[2]),
         coordinate(values[3]), colour);
    note_program_drew();
    return 0;
}

intptr_t circle_statement(Quill_context* context, char* args, bool filled) {
    double values[4];
    Colour colour;
    int64_t radius;
    if (intptr_t code = read_numbers(context, args, values, 4)) return code;
    if (intptr_t code = to_radius(values[2], radius)) return code;
    if (intptr_t code = to_colour(values[3], colour)) return code;
    canvas().circle(coordinate(values[0]), coordinate(values[1]), radius, colour, filled);
    note_program_drew();
    return 0;
}

// From the start angle counterclockwise to the end angle; equal angles give
// a bare radius, angles a whole turn or more apart the whole circle.
Sector sector_between(double start, double end) {
    double difference = end - start;
    if (std::fabs(difference) >= 360.0) return Sector{start, 360.0};
    double sweep = std::fmod(difference, 360.0);
    if (sweep < 0) sweep += 360.0;
    return Sector{std::fmod(start, 360.0), sweep};
}

intptr_t pie_statement(Quill_context* context, char* args, bool filled) {
    double values[6];
    Colour colour;
    int64_t radius;
    if (intptr_t code = read_numbers(context, args, values, 6)) return code;
    if (intptr_t code = to_radius(values[2], radius)) return code;
    if (intptr_t code = to_colour(values[5], colour)) return code;
    canvas().pie(coordinate(values[0]), coordinate(values[1]), radius,
                 sector_between(values[3], values[4]), colour, filled);
    note_program_drew();
    return 0;
}

// The text of textout, cut where no character can reach the picture any
// more (insspc may ask for billions of spaces): the text starts no further
// left than Canvas::text draws, 65536 pixels, a character has two bytes at
// most and moves the next one right by a pixel at least, so no character
// behind the first 2^18 bytes starts inside a picture up to 65536 wide.
constexpr size_t longest_text = size_t{1} << 18;

class TextSink final : public host::ByteSink {
public:
    void write(const char* bytes, size_t count) override {
        text.append(bytes, std::min(count, longest_text - text.size()));
    }
    std::string text;
};

}  // namespace
}  // namespace quill::gfx

using namespace quill::gfx;

extern "C" {

double QUILL_CALL user_f_mkrgb(double* arg_values, intptr_t, intptr_t* error_word, intptr_t) {
    *error_word = 0;
    auto component = [](double value) { return std::clamp(std::trunc(value), 0.0, 255.0); };
    return component(arg_values[0]) + component(arg_values[1]) * 256 +
           component(arg_values[2]) * 65536;
}

const char* gfxlib_message(intptr_t code) {
    switch (code) {
    case bad_colour:
        return "色の値が 0 から 16777215 (mkrgb(255, 255, 255)) の範囲にありません";
    case negative_radius:
        return "半径が負の値です";
    case wrong_argument_count:
        return "グラフィック命令の引数の数が正しくありません";
    default:
        return nullptr;
    }
}

// @gcls [colour]: the whole picture in one colour, black when none is given.
intptr_t QUILL_CALL usr_gcls(Quill_context* context, char* args, uintptr_t, void*) {
    double value;
    Colour colour;
    if (intptr_t code = read_numbers(context, args, &value, 1)) return code;
    if (intptr_t code = to_colour(value, colour)) return code;
    canvas().clear(colour);
    note_program_drew();
    return 0;
}

intptr_t QUILL_CALL usr_line(Quill_context* context, char* args, uintptr_t, void*) {
    return two_points(context, args, [](int64_t x0, int64_t y0, int64_t x1, int64_t y1, Colour c) {
        canvas().line(x0, y0, x1, y1, c);
    });
}

intptr_t QUILL_CALL usr_rect(Quill_context* context, char* args, uintptr_t, void*) {
    return two_points(context, args, [](int64_t x0, int64_t y0, int64_t x1, int64_t y1, Colour c) {
        canvas().rect(x0, y0, x1, y1, c, false);
    });
}

intptr_t QUILL_CALL usr_fillrect(Quill_context* context, char* args, uintptr_t, void*) {
    return two_points(context, args, [](int64_t x0, int64_t y0, int64_t x1, int64_t y1, Colour c) {
        canvas().rect(x0, y0, x1, y1, c, true);
    });
}

intptr_t QUILL_CALL usr_circle(Quill_context* context, char* args, uintptr_t, void*) {
    return circle_statement(context, args, false);
}

intptr_t QUILL_CALL usr_fillcircle(Quill_context* context, char* args, uintptr_t, void*) {
    return circle_statement(context, args, true);
}

intptr_t QUILL_CALL usr_pie(Quill_context* context, char* args, uintptr_t, void*) {
    return pie_statement(context, args, false);
}

intptr_t QUILL_CALL usr_fillpie(Quill_context* context, char* args, uintptr_t, void*) {
    return pie_statement(context, args, true);
}

intptr_t QUILL_CALL usr_fill(Quill_context* context, char* args, uintptr_t, void*) {
    double values[3];
    Colour colour;
    if (intptr_t code = read_numbers(context, args, values, 3)) return code;
    if (intptr_t code = to_colour(values[2], colour)) return code;
    canvas().flood_fill(coordinate(values[0]), coordinate(values[1]), colour);
    note_program_drew();
    return 0;
}

// @textout x, y, colour, items: the items of print (quoted text, values,
// chr, insspc, str) as one line whose top-left corner is (x, y).
intptr_t QUILL_CALL usr_textout(Quill_context* context, char* args, uintptr_t, void*) {
    double values[3];
    Colour colour;
    if (intptr_t code = read_numbers(context, args, values, 3, true)) return code;
    if (intptr_t code = to_colour(values[2], colour)) return code;
    TextSink sink;
    if (intptr_t code = quill::host::print_items(context, args, sink)) return code;
    if (!sink.text.empty() && sink.text.back() == '\n') sink.text.pop_back();
    draw_program_text(coordinate(values[0]), coordinate(values[1]), sink.text, colour);
    note_program_drew();
    return 0;
}

// @pset x, y, colour: one pixel; a point outside the picture draws nothing.
intptr_t QUILL_CALL usr_pset(Quill_context* context, char* args, uintptr_t, void*) {
    double values[3];
    Colour colour;
    if (intptr_t code = read_numbers(context, args, values, 3)) return code;
    if (intptr_t code = to_colour(values[2], colour)) return code;
    canvas().set_pixel(coordinate(values[0]), coordinate(values[1]), colour);
    note_program_drew();
    return 0;
}

}
