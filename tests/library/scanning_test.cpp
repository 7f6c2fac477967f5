// The scanning helpers for host statements: quoted items, the five text-only
// scanners and the three that read values and variable references. Every
// text lives in a heap block of exactly its size, so the sanitizer build
// catches any read behind the terminating NUL.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "char_classes.h"
#include "heap_text.h"
#include "quill.h"
#include "scanning.h"
#include "test_context.h"

namespace {

using quill_test::HeapText;
using namespace std::string_literals;

struct SkipCase {
    std::string text;
    long end;  // offset of the returned position
};

TEST(QuotedItems, CharacterConstants) {
    const SkipCase cases[] = {
        {"''x", 2},       {"'a'x", 3},    {"'\\n'x", 4},  {"'\\''x", 4}, {"'ab'x", 4},
        {"'\\\\'x", 4},   {"'abc'x", 2},  // no quote among the next three: the quote and a only
        {"'a\\'x", 2},    // the escaped quote does not close
        {"'", 1},         {"'a", 2},      {"'ab", 3},     {"'abc", 2},
        {"'\\", 2},       {"'\\'", 3},    {"'\\\\", 3},   // never past the NUL
    };
    for (const SkipCase& c : cases) {
        HeapText text(c.text);
        EXPECT_EQ(text.offset(quill::skip_char_constant(text.get())), c.end) << c.text;
    }
}

TEST(QuotedItems, StringBodies) {
    const SkipCase cases[] = {
        {"\"abc\"x", 4},
        {"\"\"", 1},
        {"\"a,b", 4},                    // unclosed: the end of the text
        {"\"\x81\"\"x", 3},              // a double-byte character hides its trail byte
        {"\"ab\x81", 4},                 // a lead byte at the end ends the string
        {"\"\x81", 2},
        {"\"it's\", x", 5},              // 's", is no constant: only ' and s are passed
        {"\"'\"'\"", 4},                 // the constant '"' is stepped over whole
        {"\"'", 2},                      // a constant that meets the end
        {"\"'\\", 3},
    };
    for (const SkipCase& c : cases) {
        HeapText text(c.text);
        EXPECT_EQ(text.offset(quill::skip_string_body(text.get())), c.end) << c.text;
    }
}

TEST(SearchChar, FindsDelimitersOnlyAtTheOuterLevel) {
    struct Case {
        std::string text;
        const char* delimiters;
        long found;  // -1: the end of the text
    };
    const Case cases[] = {
        {"\"a;b\";c", ";", 5},
        {"f(1;2);3", ";", 6},
        {"';' x", ";", -1},
        {"a,b;c", ";,", 1},
        {"", ";", -1},
        {"abc", "", -1},
        {"a(b)c(", "(", -1},               // parentheses are never found
        {"a)b;c", ";", -1},                // a stray ")" leaves the outer level
        {"ab\x81" "c", "\x81", 2},         // bytes compared unsigned
        {"(1;2", ";", -1},                 // the end stops the search inside parentheses
        {"\"abc", ";", -1},
        {"'a", ";", -1},
        {"'\\", ";", -1},
        {"\"ab\x81", ";", -1},
        {"x;\"", "\"", -1},                // a quote is never a delimiter
        {"a ; b", ";", 2},
    };
    for (const Case& c : cases) {
        HeapText text(c.text);
        HeapText delimiters(c.delimiters);
        long expected = c.found < 0 ? static_cast<long>(c.text.size()) : c.found;
        EXPECT_EQ(text.offset(Quill_search_char(text.get(), delimiters.get())), expected) << c.text;
    }
}

TEST(SearchWord, FindsAStandingWordAtTheOuterLevel) {
    struct Case {
        std::string text;
        long from;
        const char* word;
        long found;  // -1: the end of the text
    };
    const Case cases[] = {
        {"if a=1 then b=2", 0, "then", 7},
        {"if a=1 THEN:b=2", 0, "then", 7},        // case ignored, a colon behind
        {"if a=1\tthen\n", 0, "then", 7},
        {"then x", 0, "then", 0},                 // at the start of the text
        {"if a=1 then", 0, "then", 7},            // the NUL behind
        {"if athen=1", 0, "then", -1},            // no white space before
        {"if a=1 thenx", 0, "then", -1},          // not standing alone
        {"if a=1 then(", 0, "then", -1},
        {"if (x then) y", 0, "then", -1},
        {"if \"x then\" then y", 0, "then", 12},
        {"if 'a' then", 0, "then", 7},
        {"then a then", 1, "then", 7},            // the search begins later
        {"a then", 2, "then", 2},                 // white space before the starting point counts
        {"a:b\nc then", 0, "then", 6},            // across statement and line ends
        {"if a=1 the", 0, "then", -1},            // the text ends inside the word
        {"if a=1 th", 0, "then", -1},
        {"(x then", 0, "then", -1},
        {"\"x then", 0, "then", -1},
        {"'", 0, "then", -1},
        {"", 0, "then", -1},
        {"a  b", 0, "", -1},                      // an empty word is never found
    };
    for (const Case& c : cases) {
        HeapText text(c.text);
        long expected = c.found < 0 ? static_cast<long>(c.text.size()) : c.found;
        const char* found = Quill_search_word(text.get(), text.get() + c.from, c.word,
                                              static_cast<intptr_t>(std::strlen(c.word)));
        EXPECT_EQ(text.offset(found), expected) << c.text;
    }
}

TEST(StringCopy, CopiesAQuotedStringAsFarAsItFits) {
    struct Case {
        std::string text;
        intptr_t size;
        std::string copied;
        long stopped;
    };
    const Case cases[] = {
        {"\"abcdef\"", 5, "abcd", 5},            // stops at the first byte not copied
        {"\"abcd\"", 5, "abcd", 5},              // fits exactly: on the closing quote
        {" \t\"a b\" rest", 10, "a b", 6},
        {"\"abc", 10, "abc", 4},                 // unclosed: at the end
        {"\"\"", 2, "", 1},
        {"  name", 10, "", 2},                   // no quote: empty, on the first byte
        {"", 10, "", 0},
        {"\"a\x82\xa0\"", 3, "a", 2},            // no room for both bytes
        {"\"a\x82\xa0\"", 4, "a\x82\xa0", 4},
        {"\"a\x82", 10, "a", 2},                 // a lead byte without trail byte
        {"\"a\x82\"b\"", 10, "a\x82\"b", 5},     // the trail byte may be a quote
    };
    for (const Case& c : cases) {
        HeapText text(c.text);
        HeapText destination(std::string(static_cast<size_t>(c.size) - 1, 'X'));
        char* stopped = Quill_stringcopy(destination.get(), text.get(), c.size);
        EXPECT_EQ(text.offset(stopped), c.stopped) << c.text;
        EXPECT_EQ(std::string(destination.get()), c.copied) << c.text;
    }
}

TEST(StringCopy, TooSmallADestinationIsLeftAlone) {
    for (intptr_t size : {intptr_t{1}, intptr_t{0}, intptr_t{-5}}) {
        char destination[4] = "XYZ";
        HeapText text("\"abc\"");
        EXPECT_EQ(Quill_stringcopy(destination, text.get(), size), text.get());
        EXPECT_STREQ(destination, "XYZ");
    }
}

TEST(GetWord, CopiesTheNextWordWithoutWhiteSpace) {
    struct Case {
        std::string text;
        intptr_t size;
        std::string word;
        long start;
        long stopped;
    };
    const Case cases[] = {
        {", ab c+1", 16, "abc", 2, 6},
        {"", 16, "", 0, 0},
        {"  ,,  ", 16, "", 6, 6},
        {"abc", 16, "abc", 0, 3},
        {"abc \r\n", 16, "abc", 0, 4},           // a line end is a separator
        {"'a' b,x", 16, "'a'b", 0, 5},           // a constant whole, quotes included
        {"' ' x", 16, "' 'x", 0, 5},
        {"'(' x", 16, "'('x", 0, 5},
        {"\"a, b\"+1", 16, "\"a, b\"", 0, 6},    // so is a string
        {"abcdef", 4, "abc", 0, 3},              // full: the first byte not copied
        {"ab 'cd'", 4, "ab", 0, 3},              // a constant that does not fit stays
        {"ab'", 16, "ab'", 0, 3},                // a constant that meets the end
        {"'\\", 16, "'\\", 0, 2},
        {"\"ab", 16, "\"ab", 0, 3},
        {"x\x81", 16, "x\x81", 0, 2},
    };
    for (const Case& c : cases) {
        HeapText text(c.text);
        HeapText destination(std::string(static_cast<size_t>(c.size) - 1, 'X'));
        char* start = nullptr;
        char* stopped = Quill_getword(text.get(), destination.get(), c.size, &start);
        EXPECT_EQ(text.offset(stopped), c.stopped) << c.text;
        EXPECT_EQ(text.offset(start), c.start) << c.text;
        EXPECT_EQ(std::string(destination.get()), c.word) << c.text;
    }
}

TEST(GetWord, StartOutputIsOptionalAndSmallDestinationsAreLeftAlone) {
    HeapText text("  word");
    char destination[8];
    EXPECT_EQ(text.offset(Quill_getword(text.get(), destination, sizeof destination, nullptr)), 6);
    EXPECT_STREQ(destination, "word");

    char small[2] = "Z";
    char* start = nullptr;
    EXPECT_EQ(Quill_getword(text.get(), small, 1, &start), text.get());
    EXPECT_STREQ(small, "Z");
    EXPECT_EQ(start, nullptr);
}

TEST(IsSep, MatchesTheSeparatorClass) {
    const std::string separators = "\r\n!%&()*+,-/:<=>^|~"s + '\0';
    for (int byte = 0; byte < 256; ++byte) {
        bool expected = separators.find(static_cast<char>(byte)) != std::string::npos;
        EXPECT_EQ(Quill_issep(byte), expected ? 1 : 0) << byte;
    }
    // A byte handed over as a signed char is the same byte.
    EXPECT_EQ(Quill_issep(static_cast<signed char>('\x81')), 0);
    EXPECT_EQ(Quill_issep(':'), 1);
    EXPECT_EQ(Quill_issep('.'), 0);
    EXPECT_EQ(Quill_issep(' '), 0);
}

}  // namespace

namespace {

using quill_test::TestContext;

class ValueScanning : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.ready());
        Quill_varinfo info{};
        std::strcpy(info.name, "x");
        ASSERT_EQ(Quill_new_param(context.get(), &info), 1);
        std::strcpy(info.name, "a");
        info.var_kind = 1;
        info.dim1 = 3;
        ASSERT_EQ(Quill_new_param(context.get(), &info), 1);
        std::strcpy(info.name, "b");
        info.var_kind = 2;
        info.dim1 = 2;
        info.dim2 = 3;
        ASSERT_EQ(Quill_new_param(context.get(), &info), 1);
        ASSERT_EQ(Quill_setconst(context.get(), "k", 4.0), 1);
    }

    TestContext context;
};

struct ValuesCase {
    std::string text;
    intptr_t count;
    intptr_t code;
    std::vector<double> values;  // on success
    long pointer;                // where the text pointer stands afterwards
};

TEST_F(ValueScanning, GetargsReadsACommaSeparatedList) {
    const ValuesCase cases[] = {
        {"1, 2 ,3", 3, 0, {1, 2, 3}, 7},
        {"1,,3", 3, 0, {1, 0, 3}, 4},
        {"  k*2, (1+1)", 2, 0, {8, 2}, 12},
        {"1,2,3", 2, 0, {1, 2}, 3},           // the rest is the caller's business
        {"", 1, 0, {0}, 0},
        {"7", 0, 0, {}, 0},
        {"1 2", 2, -8, {}, 0},                // 1 2 reads as 12
        {"1", 2, -8, {}, 0},
        {"1)", 1, -4, {}, 0},
        {"  (1", 1, -4, {}, 2},               // an open parenthesis at the end
        {"1+", 1, -1, {}, 0},
        {"1/0", 1, -2, {}, 0},
        {"nothing", 1, -21, {}, 0},
    };
    for (const ValuesCase& c : cases) {
        HeapText text(c.text);
        char* pointer = text.get();
        double values[4] = {-1, -1, -1, -1};
        EXPECT_EQ(Quill_getargs(context.get(), &pointer, values, c.count), c.code) << c.text;
        EXPECT_EQ(text.offset(pointer), c.pointer) << c.text;
        for (size_t k = 0; c.code == 0 && k < c.values.size(); ++k) EXPECT_EQ(values[k], c.values[k]) << c.text;
    }
}

TEST_F(ValueScanning, GetParenargsReadsAParenthesizedList) {
    const ValuesCase cases[] = {
        {"(1,2)x", 2, 0, {1, 2}, 5},
        {" ( 1 , k ) ", 2, 0, {1, 4}, 10},
        {"(,)", 2, 0, {0, 0}, 3},
        {"()", 1, 0, {0}, 2},
        {"(1))", 1, 0, {1}, 3},
        {"( )", 0, 0, {}, 3},                 // no values wanted: only an empty list
        {"(1)", 0, -23, {}, 1},
        {"(1,2", 2, -23, {}, 4},
        {"(1,2,3)", 2, -23, {}, 4},
        {"((1)", 1, -23, {}, 4},
        {"(1)", 2, -8, {}, 1},
        {"1,2)", 2, -22, {}, 0},
        {"", 1, -22, {}, 0},
        {"(1+)", 1, -1, {}, 1},
    };
    for (const ValuesCase& c : cases) {
        HeapText text(c.text);
        char* pointer = text.get();
        double values[4] = {-1, -1, -1, -1};
        EXPECT_EQ(Quill_get_parenargs(context.get(), &pointer, values, c.count), c.code) << c.text;
        EXPECT_EQ(text.offset(pointer), c.pointer) << c.text;
        for (size_t k = 0; c.code == 0 && k < c.values.size(); ++k) EXPECT_EQ(values[k], c.values[k]) << c.text;
    }
}

TEST_F(ValueScanning, GetParamnameReadsAVariableReference) {
    struct Case {
        std::string text;
        intptr_t code;
        const char* name;    // the variable found (on success)
        intptr_t index1, index2;  // -7: not written
        long pointer;        // -1: the pointer is not moved
    };
    const Case cases[] = {
        {"x", 0, "x", -7, -7, 1},
        {" X , 1", 0, "x", -7, -7, 3},
        {"a(2)", 0, "a", 2, 1, 4},               // one dimension: the second index is 1
        {"A ( 2 ) , 1", 0, "a", 2, 1, 8},
        {"a(-0.5)", 0, "a", 0, 1, 7},
        {"a(k-2)", 0, "a", 2, 1, 6},
        {"b(1,2)", 0, "b", 1, 2, 6},
        {"b(1, 0)x", 0, "b", 1, 0, 7},
        {"a(3)", -20, nullptr, -7, -7, -1},
        {"a(-1)", -20, nullptr, -7, -7, -1},
        {"a(1e300)", -20, nullptr, -7, -7, -1},  // beyond every integer
        {"a(2^32 + 1)", -20, nullptr, -7, -7, -1},  // no wrap into range on 32 bits
        {"b(0, 2^32)", -20, nullptr, -7, -7, -1},
        {"b(2,0)", -20, nullptr, -7, -7, -1},
        {"b(0,3)", -20, nullptr, -7, -7, -1},
        {"b(0,-1)", -20, nullptr, -7, -7, -1},
        {"x(0)", -6, nullptr, -7, -7, -1},       // indexes on a scalar
        {"x(1)", -20, nullptr, -7, -7, -1},      // checked against the scalar's dimension 1 first
        {"a", -6, nullptr, -7, -7, -1},
        {"a(1,0)", -6, nullptr, -7, -7, -1},     // two indexes on one dimension
        {"b(1)", -6, nullptr, -7, -7, -1},       // one index on two dimensions
        {"b(1,2", -23, nullptr, -7, -7, -1},
        {"b(1,2,0)", -23, nullptr, -7, -7, -1},
        {"a(1", -8, nullptr, -7, -7, -1},
        {"a(1/0)", -2, nullptr, -7, -7, -1},
        {"k", -6, nullptr, -7, -7, -1},          // a constant is no variable
        {"nothing", -6, nullptr, -7, -7, -1},
        {"", -6, nullptr, -7, -7, -1},
        {"(1)", -6, nullptr, -7, -7, -1},
    };
    for (const Case& c : cases) {
        HeapText text(c.text);
        char* pointer = text.get();
        Quill_varinfo info{};
        intptr_t index1 = -7;
        intptr_t index2 = -7;
        EXPECT_EQ(Quill_get_paramname(context.get(), &pointer, &info, &index1, &index2), c.code) << c.text;
        EXPECT_EQ(text.offset(pointer), c.pointer < 0 ? 0 : c.pointer) << c.text;
        if (c.code != 0) continue;
        EXPECT_STREQ(info.name, c.name) << c.text;
        EXPECT_EQ(index1, c.index1) << c.text;
        EXPECT_EQ(index2, c.index2) << c.text;
    }
}

TEST_F(ValueScanning, TheReferenceNamesItsElementInTheStorage) {
    HeapText text("b(1, 2)");
    char* pointer = text.get();
    Quill_varinfo info{};
    intptr_t i = 0;
    intptr_t j = 0;
    ASSERT_EQ(Quill_get_paramname(context.get(), &pointer, &info, &i, &j), 0);
    info.values[i + info.dim1 * j] = 9.0;
    EXPECT_EQ(context.eval("b(1, 2)").value, 9.0);
}

}  // namespace
