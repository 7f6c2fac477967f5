// screen.cpp - how program bytes land in the console's cells.

#include "screen.h"

#include "history.h"
#include "quoted_text.h"

namespace conlib {
namespace {

constexpr int tab_width = 8;

}  // namespace

bool is_trail_byte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

Screen::Screen() { clear(); }

Cell& Screen::cell_at(int column, int row) {
    // Rows form a ring from top_row_: with top_row_ 3, screen row 23 is stored row 1. Nothing is
    // range-checked.
    return cells_[static_cast<size_t>(((top_row_ + row) % screen_height) * screen_width + column)];
}

const Cell& Screen::cell(int column, int row) const {
    return cells_[static_cast<size_t>(((top_row_ + row) % screen_height) * screen_width + column)];
}

// Foreground 7 on background 1 packs to 0x17, as Cell expects.
uint8_t Screen::current_colours() const {
    return static_cast<uint8_t>(foreground_ | (background_ << 4));
}

void Screen::blank(Position at) {
    Cell& target = cell_at(at.column, at.row);
    target = Cell{};
    target.colours = current_colours();
}

void Screen::clear() {
    // Only the cells and cursor state are reset: top_row_, scroll_count_ and the colours stay, and
    // the history is not touched.
    for (int row = 0; row < screen_height; ++row)
        for (int column = 0; column < screen_width; ++column) blank({column, row});
    cursor_ = {};
    wrap_pending_ = false;
    pending_lead_ = -1;
}

bool Screen::locate(int column, int row) {
    if (column < 0 || column >= screen_width || row < 0 || row >= screen_height) return false;
    // A waiting lead byte is shown at the old cursor before the move, not at the new place.
    flush_lead_byte();
    cursor_ = {column, row};
    wrap_pending_ = false;
    return true;
}

void Screen::set_colours(int foreground, int background) {
    foreground_ = foreground & 0x0F;
    background_ = background & 0x0F;
}

void Screen::set_cursor(Position position, bool wrap_pending) {
    cursor_ = position;
    wrap_pending_ = wrap_pending;
}

void Screen::scroll_up() {
    // Row 0 is copied to the history before the top moves; the old top row's storage then becomes
    // the bottom row, which is blanked.
    if (history_ != nullptr) history_->keep(row_cells(0));
    top_row_ = (top_row_ + 1) % screen_height;
    for (int column = 0; column < screen_width; ++column) blank({column, screen_height - 1});
    ++scroll_count_;
}

void Screen::new_line() {
    cursor_.column = 0;
    wrap_pending_ = false;
    if (cursor_.row == screen_height - 1) scroll_up();
    else ++cursor_.row;
}

void Screen::wrap_now() {
    if (wrap_pending_) new_line();
}

// A character of the given width goes to (column, row): a double-byte
// character that it covers only in part loses its other half, which becomes
// a blank.
void Screen::split_neighbours(int column, int row, int width) {
    // With a double-byte character on columns 10 and 11, a single byte put at 11 blanks 10 and one
    // put at 10 blanks 11.
    Cell& first = cell_at(column, row);
    if (first.part == CellPart::right_half && column > 0) blank({column - 1, row});
    int last = column + width - 1;
    Cell& end = cell_at(last, row);
    if (end.part == CellPart::left_half && last + 1 < screen_width) blank({last + 1, row});
}

void Screen::put_single(Position at, char byte) {
    split_neighbours(at.column, at.row, 1);
    Cell& target = cell_at(at.column, at.row);
    target.bytes[0] = byte;
    target.bytes[1] = '\0';
    target.part = CellPart::single;
    target.colours = current_colours();
}

void Screen::put_double(Position at, char lead, char trail) {
    split_neighbours(at.column, at.row, 2);
    Cell& left = cell_at(at.column, at.row);
    left.bytes[0] = lead;
    left.bytes[1] = trail;
    left.part = CellPart::left_half;
    left.colours = current_colours();
    Cell& right = cell_at(at.column + 1, at.row);
    right.bytes[0] = ' ';
    right.bytes[1] = '\0';
    right.part = CellPart::right_half;
    right.colours = current_colours();
}

void Screen::write_single(char byte) {
    wrap_now();
    put_single(cursor_, byte);
    // The cursor stays on the last column with the wrap pending, so the bottom right cell fills
    // without a scroll until the next character comes.
    if (cursor_.column == screen_width - 1) wrap_pending_ = true;
    else ++cursor_.column;
}

void Screen::write_double(char lead, char trail) {
    wrap_now();
    if (cursor_.column == screen_width - 1) {
        // Half a character never shows: the last cell stays blank and the
        // character starts the next line.
        blank(cursor_);
        new_line();
    }
    put_double(cursor_, lead, trail);
    // From column 78 the pair takes 78 and 79; the cursor stays on 79 with the wrap pending.
    cursor_.column += 2;
    if (cursor_.column == screen_width) {
        cursor_.column = screen_width - 1;
        wrap_pending_ = true;
    }
}

void Screen::flush_lead_byte() {
    if (pending_lead_ < 0) return;
    char lead = static_cast<char>(pending_lead_);
    pending_lead_ = -1;
    write_single(lead);
}

void Screen::write(std::string_view bytes) {
    for (char byte : bytes) {
        unsigned char code = static_cast<unsigned char>(byte);
        // A lead byte followed by anything but a trail byte is shown alone, and that byte is then
        // handled as usual.
        if (pending_lead_ >= 0) {
            if (is_trail_byte(code)) {
                char lead = static_cast<char>(pending_lead_);
                pending_lead_ = -1;
                write_double(lead, byte);
                continue;
            }
            flush_lead_byte();
        }
        if (quill::host::is_lead_byte(code)) {
            pending_lead_ = code;
            continue;
        }
        switch (byte) {
        case '\n':
            new_line();
            break;
        case '\r':
            cursor_.column = 0;
            wrap_pending_ = false;
            break;
        case '\t': {
            wrap_now();
            // From column 13 three spaces reach column 16; from 16 eight spaces reach 24, so a tab
            // always writes at least one.
            int spaces = tab_width - cursor_.column % tab_width;
            for (int count = 0; count < spaces; ++count) write_single(' ');
            break;
        }
        case '\b':
            // BS never goes back to the previous row: on a pending wrap it only drops the wrap, so
            // the next character overwrites the last cell.
            if (wrap_pending_) wrap_pending_ = false;
            else if (cursor_.column > 0) --cursor_.column;
            break;
        default:
            // Other control bytes and 0x7F show nothing and do not move the cursor.
            if (code >= 0x20 && code != 0x7F) write_single(byte);
            break;
        }
    }
}

std::string Screen::row_text(int row) const { return text({0, row}, {screen_width - 1, row}); }

std::string cells_text(const Cell* row, int first, int last) {
    std::string line;
    for (int column = first; column <= last; ++column) {
        const Cell& current = row[column];
        // A right half is skipped, since its left half holds both bytes; a range starting on a
        // right half loses that character.
        if (current.part == CellPart::right_half) continue;
        line += current.bytes[0];
        if (current.part == CellPart::left_half) line += current.bytes[1];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::string Screen::text(Position from, Position to) const {
    std::string result;
    for (int row = from.row; row <= to.row; ++row) {
        if (row != from.row) result += '\n';
        // The from column applies only to the first row and the to column only to the last: {5, 2}
        // to {10, 4} gives row 2 from 5, row 3 whole and row 4 up to 10.
        result += cells_text(row_cells(row), row == from.row ? from.column : 0,
                             row == to.row ? to.column : screen_width - 1);
    }
    return result;
}

}  // namespace conlib
