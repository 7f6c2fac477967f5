// screen_test.cpp - the console's cells, its history and the line editor,
// without a window: where program bytes land, wrapping and scrolling at the
// edges, double-byte characters, colours, the rows kept when they scroll
// off, and the editing keys of a typed line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history.h"
#include "line_editor.h"
#include "screen.h"

using namespace conlib;

namespace {

// "あ" and "い" in cp932.
const std::string a_kana = "\x82\xA0";
const std::string i_kana = "\x82\xA2";

// 85 bytes fill row 0 with 80 and put the other 5 on row 1, so the cursor ends at column 5 of row
// 1.
TEST(Screen, WrapsAtTheLineEndAndKeepsTheWrapPendingInTheLastColumn) {
    Screen screen;
    screen.write(std::string(85, 'a'));
    EXPECT_EQ(screen.row_text(0), std::string(80, 'a'));
    EXPECT_EQ(screen.row_text(1), "aaaaa");
    EXPECT_EQ(screen.cursor(), (Position{5, 1}));

    // A full line followed by a line feed leaves no empty line behind it.
    Screen full;
    // The 80th 'b' leaves the cursor in column 79 with the wrap pending, and the line feed then
    // takes that pending wrap, so 'c' lands on row 1 rather than row 2.
    full.write(std::string(80, 'b') + "\nc");
    EXPECT_EQ(full.row_text(1), "c");

    // The bottom right cell can be written without scrolling.
    Screen corner;
    // (79, 24) is the last cell of the 80 by 25 screen, and locate reports whether it accepted the
    // position.
    ASSERT_TRUE(corner.locate(79, 24));
    corner.write("X");
    EXPECT_EQ(corner.scroll_count(), 0u);
    EXPECT_EQ(corner.cell(79, 24).bytes[0], 'X');
    // The cursor stays on the written cell until the next printable byte, so only "Y" makes the
    // one scroll that moves 'X' up to row 23.
    EXPECT_TRUE(corner.wrap_pending());
    corner.write("Y");
    EXPECT_EQ(corner.scroll_count(), 1u);
    EXPECT_EQ(corner.cell(79, 23).bytes[0], 'X');
    EXPECT_EQ(corner.row_text(24), "Y");
}

TEST(Screen, ScrollsAtTheBottomAndBlanksTheNewRowInTheCurrentColours) {
    Screen screen;
    for (int line = 1; line <= 30; ++line) screen.write("line " + std::to_string(line) + "\n");
    EXPECT_EQ(screen.scroll_count(), 6u);
    EXPECT_EQ(screen.row_text(0), "line 7");
    EXPECT_EQ(screen.row_text(23), "line 30");
    EXPECT_EQ(screen.row_text(24), "");
    EXPECT_EQ(screen.cursor(), (Position{0, 24}));

    // The row that a scroll brings in is blanked in the colours current at the scroll (background
    // 4), while the row above keeps background 0.
    screen.set_colours(15, 4);
    screen.write("\n");
    EXPECT_EQ(screen.cell(40, 24).background(), 4);
    EXPECT_EQ(screen.cell(40, 23).background(), 0);
}

// A double-byte character starting in column 79 would be split, so that cell is blanked and the
// character goes to columns 0 and 1 of row 1.
TEST(Screen, DoubleByteCharactersTakeTwoCellsAndNeverSplitAtTheLineEnd) {
    Screen screen;
    ASSERT_TRUE(screen.locate(79, 0));
    screen.write(a_kana);
    EXPECT_EQ(screen.cell(79, 0).bytes[0], ' ');
    EXPECT_EQ(screen.cell(0, 1).part, CellPart::left_half);
    EXPECT_EQ(screen.cell(1, 1).part, CellPart::right_half);
    EXPECT_EQ(screen.row_text(1), a_kana);
    EXPECT_EQ(screen.cursor(), (Position{2, 1}));

    // Ending exactly at the last column keeps the wrap pending.
    Screen exact;
    exact.locate(78, 0);
    exact.write(a_kana);
    // Columns 78 and 79 take both halves, so the character fits and nothing wraps yet.
    EXPECT_EQ(exact.cell(78, 0).part, CellPart::left_half);
    EXPECT_TRUE(exact.wrap_pending());

    // A lead byte waits for its trail byte across writes (print's chr items).
    Screen split;
    split.write(a_kana.substr(0, 1));
    split.write(a_kana.substr(1));
    EXPECT_EQ(split.row_text(0), a_kana);

    // A lead byte without a trail byte shows as itself and nothing is lost.
    Screen lone;
    // The line feed is not a trail byte, so the waiting 0x82 is put out alone on row 0 and the
    // line feed still moves to row 1.
    lone.write("\x82\nz");
    EXPECT_EQ(lone.row_text(0), "\x82");
    EXPECT_EQ(lone.row_text(1), "z");
}

TEST(Screen, WritingOverHalfADoubleByteCharacterBlanksItsOtherHalf) {
    Screen screen;
    // The two characters take columns 0 to 3; writing 'x' on the right half of the first blanks
    // its left half to a space, and writing 'y' on the left half of the second blanks column 3,
    // which then trims away.
    screen.write(a_kana + i_kana);
    screen.locate(1, 0);
    screen.write("x");
    EXPECT_EQ(screen.row_text(0), " x" + i_kana);
    screen.locate(2, 0);
    screen.write("y");
    EXPECT_EQ(screen.row_text(0), " xy");
    EXPECT_EQ(screen.cell(3, 0).part, CellPart::single);
}

// Tab moves to the next multiple of 8 (column 1 to 8), carriage return goes to column 0, backspace
// steps back one column, and the other control bytes print nothing and leave the cursor where it
// was.
TEST(Screen, ControlBytes) {
    struct Case {
        const char* bytes;
        const char* row;
        Position cursor;
    };
    const Case cases[] = {
        {"a\tb", "a       b", {9, 0}},
        {"abc\rX", "Xbc", {1, 0}},
        {"ab\bX", "aX", {2, 0}},
        {"a\a\x01\x1b\x7f" "b", "ab", {2, 0}},
    };
    for (const Case& c : cases) {
        Screen screen;
        screen.write(c.bytes);
        // The bytes are streamed after each check to say which case failed.
        EXPECT_EQ(screen.row_text(0), c.row) << c.bytes;
        EXPECT_EQ(screen.cursor(), c.cursor) << c.bytes;
    }
}

// Cells take the colours that are current when written, 7 on 0 before set_colours; clear fills
// every cell with the current background and sends the cursor home.
TEST(Screen, ColoursBelongToEachCellAndClearUsesTheCurrentOnes) {
    Screen screen;
    screen.write("a");
    screen.set_colours(14, 1);
    screen.write("b");
    EXPECT_EQ(screen.cell(0, 0).foreground(), 7);
    EXPECT_EQ(screen.cell(0, 0).background(), 0);
    EXPECT_EQ(screen.cell(1, 0).foreground(), 14);
    EXPECT_EQ(screen.cell(1, 0).background(), 1);
    screen.clear();
    EXPECT_EQ(screen.cell(79, 24).background(), 1);
    EXPECT_EQ(screen.cursor(), (Position{0, 0}));
}

TEST(Screen, LocateOutsideTheScreenIsRefusedAndMovesNothing) {
    Screen screen;
    screen.write("ab");
    // Each position is one step past an edge of the 80 by 25 screen.
    for (Position outside : {Position{80, 0}, Position{0, 25}, Position{-1, 3}, Position{3, -1}})
        EXPECT_FALSE(screen.locate(outside.column, outside.row));
    EXPECT_EQ(screen.cursor(), (Position{2, 0}));
    EXPECT_TRUE(screen.locate(79, 24));
}

TEST(Screen, TextOfARangeTrimsEachRowAndKeepsDoubleByteCharactersWhole) {
    Screen screen;
    // The range runs from column 1 of row 0 to column 2 of row 1, both ends included; row 0's
    // trailing blanks are trimmed, and row 1 gives the kana in columns 0 and 1 followed by x in
    // column 2.
    screen.write("abc   \n" + a_kana + "x");
    EXPECT_EQ(screen.text({1, 0}, {2, 1}), "bc\n" + a_kana + "x");
    EXPECT_EQ(screen.text({1, 1}, {2, 1}), "x");  // a right half alone gives nothing
}

TEST(History, KeepsRowsThatScrollOffWholeAndDropsTheOldestWhenFull) {
    // The history holds at most 5 rows.
    History history(5);
    Screen kept;
    kept.keep_history_in(&history);
    Screen alone;
    // 32 lines: 1 to 8 scroll off; line 8 has colours and a double-byte
    // character at the right edge.
    for (Screen* screen : {&kept, &alone}) {
        for (int line = 1; line <= 32; ++line) {
            if (line == 8) {
                screen->set_colours(14, 1);
                screen->write("line 8" + std::string(72, '.') + a_kana + "\n");
                screen->set_colours(7, 0);
            } else {
                screen->write("line " + std::to_string(line) + "\n");
            }
        }
    }
    ASSERT_EQ(history.size(), 5);
    for (int age = 1; age < 5; ++age)
        EXPECT_EQ(cells_text(history.row(age), 0, 79), "line " + std::to_string(8 - age));
    const Cell* newest = history.row(0);
    EXPECT_EQ(cells_text(newest, 0, 79), "line 8" + std::string(72, '.') + a_kana);
    EXPECT_EQ(newest[0].foreground(), 14);
    EXPECT_EQ(newest[0].background(), 1);
    EXPECT_EQ(newest[78].part, CellPart::left_half);
    EXPECT_EQ(newest[79].part, CellPart::right_half);

    // Keeping the history changes nothing on the screen.
    for (int row = 0; row < screen_height; ++row)
        EXPECT_EQ(kept.row_text(row), alone.row_text(row));
    EXPECT_EQ(kept.cursor(), alone.cursor());
    EXPECT_EQ(kept.scroll_count(), alone.scroll_count());

    // Clearing the screen leaves the history as it was.
    kept.clear();
    EXPECT_EQ(history.size(), 5);
    EXPECT_EQ(cells_text(history.row(1), 0, 79), "line 7");
}

// Keys given to a fresh editor, and the line and edit position they leave.
struct EditCase {
    // Key codes: bytes of typed text or the key:: constants.
    std::vector<int> keys;
    std::string text;
    // Byte offset of the edit position in text, not a count of characters.
    size_t position;
};

// Each byte goes through unsigned char so that lead bytes of 0x80 and above become codes 128 to
// 255, not negative numbers.
std::vector<int> typed(const std::string& bytes) {
    std::vector<int> keys;
    for (char byte : bytes) keys.push_back(static_cast<unsigned char>(byte));
    return keys;
}

// Joins two key lists, so a case can be written as typed text followed by editing keys.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(LineEditor, EditingKeys) {
    // Traces: two lefts then X inserts at byte 1, giving "aXbc" with position 2; backspace at
    // position 0 does nothing while del removes 'a'; escape empties the line; one left steps over
    // both bytes of the kana, leaving position 1; tab, up, down, code 1 and a lone 0x80 add
    // nothing, while 0xB1 is kept as one byte.
    const EditCase cases[] = {
        {typed("abc"), "abc", 3},
        {typed("abc") + std::vector{key::left, key::left} + typed("X"), "aXbc", 2},
        {typed("abc") + std::vector{key::backspace}, "ab", 2},
        {typed("abc") + std::vector{key::home, key::backspace, key::del}, "bc", 0},
        {typed("abc") + std::vector{key::home, key::right, key::end} + typed("d"), "abcd", 4},
        {typed("abc") + std::vector{key::escape} + typed("z"), "z", 1},
        {typed("a" + a_kana + "b") + std::vector{key::left, key::left}, "a" + a_kana + "b", 1},
        {typed("a" + a_kana) + std::vector{key::backspace}, "a", 1},
        {typed(a_kana + "b") + std::vector{key::home, key::del}, "b", 0},
        {typed("a") + std::vector{key::tab, key::up, key::down, 1, 0x80} + typed("\xB1"), "a\xB1", 2},
        {std::vector<int>{0x82, key::tab} + typed("x"), "x", 1},  // a lead byte without a trail byte
    };
    for (const EditCase& c : cases) {
        LineEditor editor(255);
        // key returns false for every key before enter, and true when enter ends the line.
        for (int code : c.keys) EXPECT_FALSE(editor.key(code));
        EXPECT_EQ(editor.text(), c.text);
        EXPECT_EQ(editor.edit_position(), c.position);
        EXPECT_TRUE(editor.key(key::enter));
    }
}

TEST(LineEditor, RefusesACharacterThatDoesNotFitWhole) {
    // The editor holds at most 4 bytes: after "abc" the kana would need 2 more, so it is refused
    // whole, while 'd' still fits.
    LineEditor editor(4);
    for (int code : typed("abc" + a_kana + "d")) editor.key(code);
    EXPECT_EQ(editor.text(), "abcd");
}

// The prompt ends at column 75 of the bottom row, so only 5 of the 10 digits fit there and the
// sixth wraps, scrolling once.
TEST(LineEditor, EchoWrapsScrollsAndErasesWhatWasDeleted) {
    Screen screen;
    screen.locate(0, 24);
    screen.write(std::string(75, '>'));
    LineEditor editor(255);
    editor.begin(screen);
    for (int code : typed("0123456789")) {
        editor.key(code);
        editor.draw(screen);
    }
    EXPECT_EQ(screen.scroll_count(), 1u);
    EXPECT_EQ(screen.row_text(23), std::string(75, '>') + "01234");
    EXPECT_EQ(screen.row_text(24), "56789");
    EXPECT_EQ(screen.cursor(), (Position{5, 24}));

    // Home and six deletes remove "012345", so "6789" fits in columns 75 to 78 of row 23, row 24
    // is erased, and the cursor returns to the echo's start, which the scroll moved up to row 23.
    for (int code : {key::home, key::del, key::del, key::del, key::del, key::del, key::del}) {
        editor.key(code);
        editor.draw(screen);
    }
    EXPECT_EQ(screen.row_text(23), std::string(75, '>') + "6789");
    EXPECT_EQ(screen.row_text(24), "");
    EXPECT_EQ(screen.cursor(), (Position{75, 23}));

    // finish leaves the cursor at the start of the row after the echo.
    editor.finish(screen);
    EXPECT_EQ(screen.cursor(), (Position{0, 24}));
}

TEST(LineEditor, ADoubleByteCharacterAtTheLineEndMovesToTheNextRow) {
    Screen screen;
    // 79 dashes leave one column, too few for the kana, so the echo puts it on row 1 the same way
    // that write does.
    screen.write(std::string(79, '-'));
    LineEditor editor(255);
    editor.begin(screen);
    for (int code : typed(a_kana)) editor.key(code);
    editor.draw(screen);
    EXPECT_EQ(screen.row_text(0), std::string(79, '-'));
    EXPECT_EQ(screen.row_text(1), a_kana);
    EXPECT_EQ(screen.cursor(), (Position{2, 1}));
}

}  // namespace
