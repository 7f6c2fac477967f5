// Brace blocks: which texts are accepted and exactly how they are rewritten.

#include <gtest/gtest.h>

#include <string>

#include "join_brace_blocks.h"

namespace {

struct BraceCase {
    const char* text;
    bool accepted;
    const char* joined;  // the text afterwards, when accepted
};

TEST(JoinBraceBlocks, AcceptsAndRewritesTexts) {
    const BraceCase cases[] = {
        {"a = 1\n{b = 2\n + 3}\nc = 4", true, "a = 1\n b = 2  + 3 \nc = 4"},
        {"{x\r\ny}", true, " x  y "},
        // Line breaks inside a string in a block stay; quotes and braces in
        // literals are not structure.
        {"{ \"x\ny\" \n}", true, "  \"x\ny\"   "},
        {"\"}\" '}' '{'", true, "\"}\" '}' '{'"},
        {"{'\\'}'\n}", true, " '\\'}'  "},
        // A quote near the end of the text covers what follows it, as the
        // interpreter reads it: the same line is accepted last or not.
        {"@print 1 '}", true, "@print 1 '}"},
        {"@print 1 '}\nx = 1", true, "@print 1 '}\nx = 1"},
        {"@print \"don't\" }", false, nullptr},
        // A block left open runs to the end of the text.
        {"{ a\nb", true, "  a b"},
        // The second byte of a double-byte character may be 0x7D, the code of "}".
        {"x = \x83\x7D", true, "x = \x83\x7D"},
        {"\x83", true, "\x83"},
        {"x = 1 }", false, nullptr},
        {"{ a { b } }", false, nullptr},
        {"{ a } }", false, nullptr},
    };
    for (const BraceCase& brace_case : cases) {
        std::string text = brace_case.text;
        EXPECT_EQ(qlrun::join_brace_blocks(text.data()), brace_case.accepted) << brace_case.text;
        if (brace_case.accepted) {
            EXPECT_EQ(text, brace_case.joined) << brace_case.text;
        }
    }
}

}  // namespace
