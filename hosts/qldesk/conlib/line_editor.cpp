// line_editor.cpp - editing keys and the echo of the typed line.

#include "line_editor.h"

#include "quoted_text.h"

namespace conlib {
namespace {

bool is_lead(char byte) { return quill::host::is_lead_byte(static_cast<unsigned char>(byte)); }

// The cursor never stands behind the last column: a position just past a
// full row is the start of the next one.
Position normalized(Position position) {
    // place can give a column of screen_width when the text ends exactly at a row's end: {80, 3}
    // becomes {0, 4}, a cell the cursor can stand on.
    if (position.column >= screen_width) return {0, position.row + 1};
    return position;
}

bool before(Position a, Position b) {
    return a.row < b.row || (a.row == b.row && a.column < b.column);
}

}  // namespace

void LineEditor::begin(Screen& screen) {
    // Shows a lead byte left waiting and resolves a pending wrap first, so start_ is a real cell
    // that earlier output will not also claim.
    screen.flush_lead_byte();
    screen.wrap_now();
    start_ = screen.cursor();
    drawn_end_ = start_;
}

size_t LineEditor::previous_character(size_t position) const {
    // Walks forward from the start, since a single byte cannot tell whether it begins a character;
    // position 0 gives 0.
    size_t offset = 0;
    size_t previous = 0;
    while (offset < position) {
        previous = offset;
        offset += is_lead(text_[offset]) ? 2 : 1;
    }
    return previous;
}

size_t LineEditor::next_character(size_t position) const {
    if (position >= text_.size()) return text_.size();
    return position + (is_lead(text_[position]) ? 2 : 1);
}

void LineEditor::insert(const std::string& character) {
    // A character that would pass max_bytes_ is dropped whole, never split.
    if (text_.size() + character.size() > max_bytes_) return;
    text_.insert(edit_, character);
    edit_ += character.size();
}

bool LineEditor::key(int code) {
    // A lead byte waits for the next code: a trail byte completes the pair, and anything else
    // drops the lead and is then handled as a key itself.
    if (pending_lead_ >= 0) {
        int lead = pending_lead_;
        pending_lead_ = -1;
        if (is_trail_byte(static_cast<unsigned char>(code))) {
            insert(std::string{static_cast<char>(lead), static_cast<char>(code)});
            return false;
        }
    }
    switch (code) {
    case key::enter:
        return true;
    case key::backspace:
        if (edit_ > 0) {
            size_t previous = previous_character(edit_);
            text_.erase(previous, edit_ - previous);
            edit_ = previous;
        }
        return false;
    case key::del:
        text_.erase(edit_, next_character(edit_) - edit_);
        return false;
    case key::left:
        edit_ = previous_character(edit_);
        return false;
    case key::right:
        edit_ = next_character(edit_);
        return false;
    case key::home:
        edit_ = 0;
        return false;
    case key::end:
        edit_ = text_.size();
        return false;
    case key::escape:
        text_.clear();
        edit_ = 0;
        return false;
    default:
        break;
    }
    // Of the remaining one-byte codes only the two ranges below are inserted; the rest change
    // nothing.
    if (code < 0 || code > 0xFF) return false;
    if (quill::host::is_lead_byte(static_cast<unsigned char>(code))) {
        pending_lead_ = code;
    } else if ((code >= 0x20 && code < 0x7F) || (code >= 0xA1 && code <= 0xDF)) {
        insert(std::string(1, static_cast<char>(code)));
    }
    return false;
}

// Where the character at byte_offset starts when the line is laid out from
// its start; for the end of the text the column may be one past the last.
Position LineEditor::place(size_t byte_offset, Position* end_of_text) const {
    // Lays out as draw does: a double-byte character that would pass the last column starts the
    // next row. From column 78, "a" sits at 78 and a following double-byte character at column 0
    // of the next row.
    int column = start_.column;
    int row = start_.row;
    Position found{-1, -1};
    size_t offset = 0;
    while (offset < text_.size()) {
        int width = is_lead(text_[offset]) ? 2 : 1;
        if (column + width > screen_width) {
            column = 0;
            ++row;
        }
        if (offset == byte_offset) found = {column, row};
        column += width;
        offset += static_cast<size_t>(width);
    }
    if (end_of_text != nullptr) *end_of_text = {column, row};
    if (found.row < 0) found = {column, row};
    return found;
}

void LineEditor::draw(Screen& screen) {
    Position end = normalized(place(text_.size()));
    // Scrolls just enough for the end to reach the bottom row: an end on row 26 scrolls twice, and
    // start_ may turn negative.
    if (end.row >= screen_height) {
        int rows = end.row - (screen_height - 1);
        for (int count = 0; count < rows; ++count) screen.scroll_up();
        start_.row -= rows;
        drawn_end_.row -= rows;
        end.row -= rows;
    }

    // Blanks what the last draw showed, so a shortened line leaves nothing behind; rows scrolled
    // off above are skipped.
    for (Position cell = start_; before(cell, drawn_end_);) {
        if (cell.row >= 0) screen.blank(cell);
        cell = normalized({cell.column + 1, cell.row});
    }

    int column = start_.column;
    int row = start_.row;
    for (size_t offset = 0; offset < text_.size();) {
        bool wide = is_lead(text_[offset]);
        int width = wide ? 2 : 1;
        if (column + width > screen_width) {
            if (column < screen_width && row >= 0) screen.blank({column, row});
            column = 0;
            ++row;
        }
        if (row >= 0) {
            if (wide) screen.put_double({column, row}, text_[offset], text_[offset + 1]);
            else screen.put_single({column, row}, text_[offset]);
        }
        column += width;
        offset += static_cast<size_t>(width);
    }
    drawn_end_ = end;
    screen.set_cursor(normalized(place(edit_)));
}

void LineEditor::finish(Screen& screen) {
    Position end;
    place(text_.size(), &end);
    // A column of screen_width is no cursor column, so a full last row leaves the cursor on its
    // last cell with the wrap pending; the LF then moves one row down.
    if (end.column >= screen_width) screen.set_cursor({screen_width - 1, end.row}, true);
    else screen.set_cursor(end);
    screen.write("\n");
}

}  // namespace conlib
