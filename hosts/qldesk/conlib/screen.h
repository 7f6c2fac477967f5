// screen.h - the console's 80 x 25 cells: what each cell shows (a cp932
// character and its two colours), the cursor, and the rules by which program
// bytes land there (control bytes, wrapping, scrolling, double-byte
// characters that take two cells).
//
// Plain data with no lock and no window: the console guards it, the window
// paints a copy of it, and tests read it cell by cell. Rows that scroll off
// the top go to a History when one is given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared_export.h"

namespace conlib {

inline constexpr int screen_width = 80;
inline constexpr int screen_height = 25;

inline constexpr int default_foreground = 7;  // light grey
inline constexpr int default_background = 0;  // black

// A double-byte character occupies two cells: the left one holds both bytes,
// the right one only says that it continues the left one.
enum class CellPart : uint8_t { single, left_half, right_half };

struct Cell {
    char bytes[2] = {' ', '\0'};
    CellPart part = CellPart::single;
    uint8_t colours = default_foreground | (default_background << 4);  // background in the high nibble

    int foreground() const { return colours & 0x0F; }
    int background() const { return colours >> 4; }
};

struct Position {
    int column = 0;
    int row = 0;
    bool operator==(const Position&) const = default;
};

// One cp932 character: a single byte or a lead byte and its trail byte.
QUILL_HOST_EXPORT bool is_trail_byte(unsigned char byte);

// The characters of cells first to last (both included) of one row as cp932
// bytes, trailing blanks dropped: what a copy of part of a row gives.
QUILL_HOST_EXPORT std::string cells_text(const Cell* row, int first, int last);

class History;

class QUILL_HOST_EXPORT Screen {
public:
    Screen();

    // Writes program bytes at the cursor. LF starts a new line, CR returns to
    // the line's start, TAB writes spaces up to the next multiple of eight,
    // BS steps back one cell without erasing; other control bytes show
    // nothing. A character written into the last column leaves the cursor
    // there with the wrap pending, so the bottom right cell can be filled
    // without scrolling; the next character goes to the next line. A lead
    // byte waits for its trail byte, also across calls.
    void write(std::string_view bytes);

    // Fills every cell with a space in the current colours; cursor home.
    void clear();

    // Moves the cursor; false (and no move) when outside the screen.
    bool locate(int column, int row);

    void set_colours(int foreground, int background);
    int foreground() const { return foreground_; }
    int background() const { return background_; }

    // Where the next character goes; a pending wrap is resolved first when
    // it is asked for by wrap_now.
    Position cursor() const { return cursor_; }
    bool wrap_pending() const { return wrap_pending_; }
    void wrap_now();
    void set_cursor(Position position, bool wrap_pending = false);

    // A lead byte still waiting for its trail byte is shown as it is.
    void flush_lead_byte();

    // The whole screen moves up one row; the top row goes to the history
    // and the new bottom row is blank in the current colours. scroll_count
    // tells the line editor how far its line moved, and the window how far
    // the rows it shows moved.
    void scroll_up();
    uint64_t scroll_count() const { return scroll_count_; }

    // Where rows that scroll off go (null: nowhere). A copy of the screen
    // made for reading must be given null, so that it never writes there.
    void keep_history_in(History* history) { history_ = history; }

    const Cell& cell(int column, int row) const;
    const Cell* row_cells(int row) const { return &cell(0, row); }
    void put_single(Position at, char byte);
    void put_double(Position at, char lead, char trail);
    void blank(Position at);

    // The characters from one cell to another (both included, row by row in
    // reading order) as cp932 bytes: trailing blanks of each row are dropped
    // and rows are joined with LF.
    std::string text(Position from, Position to) const;
    std::string row_text(int row) const;

private:
    Cell& cell_at(int column, int row);
    uint8_t current_colours() const;
    void new_line();
    void write_single(char byte);
    void write_double(char lead, char trail);
    void split_neighbours(int column, int row, int width);

    std::array<Cell, screen_width * screen_height> cells_;
    int top_row_ = 0;  // cells_ is a ring of rows; scrolling moves the top
    Position cursor_;
    bool wrap_pending_ = false;
    int pending_lead_ = -1;
    int foreground_ = default_foreground;
    int background_ = default_background;
    uint64_t scroll_count_ = 0;
    History* history_ = nullptr;
};

}  // namespace conlib
