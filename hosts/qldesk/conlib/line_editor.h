// line_editor.h - the line that a user types for input and sinput: the keys
// that edit it (characters, backspace, delete, left, right, home, end, escape,
// enter) and how it is echoed onto the screen, wrapping at the line end and
// scrolling the screen when it reaches the bottom.
#pragma once

#include <cstddef>
#include <string>

#include "screen.h"
#include "shared_export.h"

namespace conlib {

// The codes that keys give to programs (inkey) and to the line editor.
// Characters give their cp932 bytes, a double-byte character its lead byte
// and then its trail byte.
namespace key {
inline constexpr int backspace = 8;
inline constexpr int tab = 9;
inline constexpr int home = 11;
inline constexpr int end = 12;
inline constexpr int enter = 13;
inline constexpr int escape = 27;
inline constexpr int right = 28;
inline constexpr int left = 29;
inline constexpr int up = 30;
inline constexpr int down = 31;
inline constexpr int del = 127;
}  // namespace key

class QUILL_HOST_EXPORT LineEditor {
public:
    // At most max_bytes bytes of cp932 text; a character that would not fit
    // is refused whole.
    explicit LineEditor(size_t max_bytes) : max_bytes_(max_bytes) {}

    // Starts the line at the screen's cursor (a pending wrap moves it to the
    // next line first).
    void begin(Screen& screen);

    // Applies one key code; true when the key was Enter and the line is done.
    bool key(int code);

    // Shows the line where it started and puts the cursor at the edit
    // position. The screen scrolls when the line runs past the bottom.
    void draw(Screen& screen);

    // Leaves the cursor on a new line behind the text.
    void finish(Screen& screen);

    const std::string& text() const { return text_; }
    size_t edit_position() const { return edit_; }

private:
    size_t previous_character(size_t position) const;
    size_t next_character(size_t position) const;
    void insert(const std::string& character);
    Position place(size_t byte_offset, Position* end_of_text = nullptr) const;

    size_t max_bytes_;
    std::string text_;
    size_t edit_ = 0;
    int pending_lead_ = -1;
    Position start_;
    Position drawn_end_;  // the cell behind the text as it was last drawn
};

}  // namespace conlib
