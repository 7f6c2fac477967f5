// msglib's report text and editlib's pieces, called directly.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "conlib.h"
#include "editlib.h"
#include "msglib.h"

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each case gives msglib_report a code, a line and an inner code, with the texts that must and
// must not appear. A line of -1 with inner 0 leaves out both the line and the inner part. An inner
// code is shown with the -207 and -200 codes and left out with -900 even when given. Codes 5 and
// -5042 have no message of their own and fall back to a text naming the code.
TEST(MsglibReport, CarriesCodeMessageLineAndInnerMessage) {
    struct Case {
        intptr_t code, line, inner;
        std::vector<std::string> present, absent;
    } cases[] = {
        {-207, 3, -2,
         {"-207", "代入式で Quill のエラーが発生しました", "行 3", "内部エラーコード -2",
          "除数ゼロの除算・剰余計算が行われました"},
         {}},
        {-200, 1, -4, {"if の条件式", "括弧の個数や順序が不当です"}, {}},
        {-122, -1, 0, {"-122", "gosub が使用された回数分"}, {"行", "内部"}},
        // The inner code belongs only to the wrapper codes.
        {-900, 7, -2, {"-900", "中断命令", "行 7"}, {"内部", "除数ゼロ"}},
        {-2005, 4, 0, {"-2005", "externalcode", "ファイル"}, {}},
        {-3000, 9, 0, {"-3000", "externalcode", "17"}, {}},
        {5, 2, 0, {"エラーコード 5", "説明がありません"}, {}},
        {-5042, 2, 0, {"-5042", "説明がありません"}, {}},
    };
    for (const Case& c : cases) {
        std::string report = msglib_report(c.code, c.line, c.inner);
        for (const std::string& part : c.present)
            EXPECT_TRUE(contains(report, part)) << part << " in " << report;
        for (const std::string& part : c.absent)
            EXPECT_FALSE(contains(report, part)) << part << " in " << report;
    }
}

// A zero-filled console_handles is passed to show the statement does not touch the console. An
// argument that evaluates returns 0, and the unbalanced "(1" returns the evaluator's -4.
TEST(MsglibErrorStatement, EvaluatesItsCodeAndNeedsNoConsole) {
    Quill_context context{};
    ASSERT_NE(Quill_init(&context), 0);
    console_handles none{};
    std::string args = "-100 - 7";
    EXPECT_EQ(usr_error(&context, args.data(), args.size(), &none), 0);
    args = "(1";
    EXPECT_EQ(usr_error(&context, args.data(), args.size(), &none), -4);
    Quill_term(&context);
}

// Collects each piece that text_edit hands to the callback, with its kind, in the order given.
struct Pieces {
    std::vector<std::pair<std::string, int>> seen;
    static intptr_t collect(const char* piece, size_t length, int kind, edit_buffer* buffer) {
        // The buffer record carries the collector in its text until the test ends.
        auto* self = reinterpret_cast<Pieces*>(buffer->text);
        // Every piece is copied here, since the callback receives only a pointer and a length into
        // the argument text.
        self->seen.emplace_back(std::string(piece, length), kind);
        return 0;
    }
};

// Items split at ';', and "1 + 2" comes out evaluated as "3". A final newline of kind 1 closes the
// line unless a trailing ';' drops it. An empty argument gives that newline alone. "chr 10" gives
// a newline of kind 0 and then the closing one. A failing expression returns -2 before any piece
// is passed on, even the string ahead of it.
TEST(Editlib, TextEditCutsThePrintItemsIntoPieces) {
    Quill_context context{};
    ASSERT_NE(Quill_init(&context), 0);
    struct Case {
        const char* args;
        std::vector<std::pair<std::string, int>> pieces;
        intptr_t code;
    } cases[] = {
        {"\"n = \"; 1 + 2", {{"n = ", 0}, {"3", 0}, {"\n", 1}}, 0},
        {"\"open\";", {{"open", 0}}, 0},
        {"", {{"\n", 1}}, 0},
        {"chr 10", {{"\n", 0}, {"\n", 1}}, 0},
        {"\"x\"; 1 / 0", {}, -2},
    };
    for (const Case& c : cases) {
        Pieces pieces;
        // The text field points at the collector, and length and capacity are zero, so this buffer
        // holds no text of its own.
        edit_buffer buffer{reinterpret_cast<char*>(&pieces), 0, 0};
        std::string args = c.args;
        EXPECT_EQ(text_edit(&context, args.data(), Pieces::collect, &buffer), c.code) << c.args;
        EXPECT_EQ(pieces.seen, c.pieces) << c.args;
        EXPECT_EQ(args, c.args);  // every byte put back
    }
    Quill_term(&context);
}

// 200 appends force the buffer to grow several times, and every earlier piece must survive each
// growth in order.
TEST(Editlib, ChainGrowsTheTextAndFreeClearsIt) {
    edit_buffer buffer{};
    std::string expected;
    for (int round = 0; round < 200; ++round) {
        std::string piece = "piece " + std::to_string(round) + ";";
        ASSERT_NE(editlib_chain(&buffer, piece.data(), piece.size()), 0);
        expected += piece;
    }
    ASSERT_EQ(buffer.length, expected.size());
    // After free, text is null and length is 0, so the buffer is back to its empty state.
    EXPECT_GT(buffer.capacity, buffer.length);  // room for the NUL behind it
    EXPECT_EQ(std::string(buffer.text, buffer.length), expected);
    editlib_free(&buffer);
    EXPECT_EQ(buffer.text, nullptr);
    EXPECT_EQ(buffer.length, 0u);
    editlib_free(&buffer);  // twice is harmless
}

// editlib_longest_text - 1 bytes fit, and one more byte reaches the limit exactly. The next append
// returns 0 and leaves the text as it was, with 'y' still last.
TEST(Editlib, ChainRefusesToGrowPastTheLongestTextAndKeepsWhatItHas) {
    edit_buffer buffer{};
    const std::string most(editlib_longest_text - 1, 'x');
    ASSERT_NE(editlib_chain(&buffer, most.data(), most.size()), 0);
    EXPECT_NE(editlib_chain(&buffer, "y", 1), 0);
    EXPECT_EQ(editlib_chain(&buffer, "z", 1), 0);
    EXPECT_EQ(buffer.length, editlib_longest_text);
    EXPECT_EQ(buffer.text[buffer.length - 1], 'y');
    editlib_free(&buffer);
}

}  // namespace
