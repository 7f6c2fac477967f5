// Deep and large inputs through every entry point of the expression core:
// nesting tens of thousands deep, names and numbers at and past their
// limits, and texts with every byte value. Each must give a result code or
// success; nothing may crash, exhaust the stack, leak or break the table.
// Texts run on a thread with a 1 MiB stack, as small as common hosts give.
#include "assignment.h"
#include "deep_support.h"

namespace {

using namespace quill_deep;

TEST(DeepInputs, NestingThroughEveryEntryThatEvaluates) {
    on_small_stack([] {
        Deep deep;
        Quill_context* context = deep.get();
        // The six deep forms of depth 30000 are nested parentheses, host calls, array indexes,
        // two-dimensional indexes, a mixed unary and call chain, and bare open parentheses. Every
        // entry below must refuse each form with a negative code.
        for (const std::string& text : deep_texts(30000)) {
            SCOPED_TRACE(text.substr(0, 12));
            EXPECT_LT(Quill_n(context, text.data(), static_cast<intptr_t>(text.size())), 0);
            const std::string assignment = "x = " + text;
            EXPECT_LT(Quill_substitution(context, assignment.c_str(), 0, nullptr, nullptr, nullptr), 0);
            // The same nesting is also tried as an index target, as a declared size and inside an
            // initializer list, so each of these parsing paths meets it.
            const std::string target = "a(" + text + ") = 1";
            EXPECT_LT(Quill_substitution_n(context, target.data(), static_cast<intptr_t>(target.size()), 0, nullptr,
                                           nullptr, nullptr),
                      0);
            const std::string declaration = "d(" + text + ")";
            EXPECT_LT(quill::declare_arrays(context, declaration.c_str(), 0), 0);
            const std::string values = "e(2) = (" + text + ")";
            EXPECT_LT(quill::declare_arrays(context, values.c_str(), 0), 0);

            // Quill_getargs and Quill_get_parenargs move a char pointer through NUL-terminated
            // text, so the text is copied into a writable buffer ending in 0.
            std::vector<char> buffer(text.begin(), text.end());
            buffer.push_back(0);
            double numbers[2];
            char* p = buffer.data();
            // Two numbers are requested here and one from the parenthesized reader, and both
            // readers must stop with an error.
            EXPECT_LT(Quill_getargs(context, &p, numbers, 2), 0);
            p = buffer.data();
            EXPECT_LT(Quill_get_parenargs(context, &p, numbers, 1), 0);
            // The reference opens a( before the deep text, and the NUL is pushed explicitly so the
            // pointer walk has an end.
            std::string reference = "a(" + text;
            reference.push_back(0);
            p = reference.data();
            Quill_varinfo info;
            intptr_t i = 0, j = 0;
            EXPECT_LT(Quill_get_paramname(context, &p, &info, &i, &j), 0);
        }
        Quill_varinfo info;
        EXPECT_EQ(Quill_search_param(context, "d", &info), 0);  // no declaration got through
    });
}

TEST(DeepInputs, ScannersWalkAMillionOpenParentheses) {
    // The ';' and the "then" both sit inside a million unclosed parentheses, so each scanner must
    // walk past them to the terminator, and the dereference checks that it stops on that 0.
    const std::string text = std::string(1000000, '(') + ";then ";
    EXPECT_EQ(*Quill_search_char(text.c_str(), ";"), 0);
    EXPECT_EQ(*Quill_search_word(text.c_str(), text.c_str(), "then", 4), 0);
    char word[64];
    EXPECT_EQ(*Quill_getword(text.c_str(), word, sizeof word, nullptr), 0);
}

// ---- Names and numbers at and past their limits -----------------------------------

TEST(DeepInputs, NamesAtAndPastTheirLimit) {
    Deep deep;
    Quill_context* context = deep.get();
    // 33 characters is the longest name accepted, 34 is refused, and 100000 tests that the length
    // checks hold far past the limit.
    const std::string longest(33, 'n');
    const std::string too_long(34, 'n');
    const std::string huge(100000, 'n');

    EXPECT_EQ(Quill_check_paramname(context, longest.c_str()), 0);
    EXPECT_EQ(Quill_check_paramname(context, too_long.c_str()), -1);
    EXPECT_EQ(Quill_check_paramname(context, huge.c_str()), -1);
    Quill_varinfo info;
    // Looking up an overlong name reports 0, not found, while the calls that would change the
    // table refuse it with -1.
    EXPECT_EQ(Quill_search_param(context, huge.c_str(), &info), 0);
    EXPECT_EQ(Quill_delete_param(context, huge.c_str()), -1);
    EXPECT_EQ(Quill_set_tempflag(context, huge.c_str(), 1), -1);
    EXPECT_EQ(Quill_setconst(context, huge.c_str(), 1.0), -1);
    EXPECT_EQ(Quill_setfunc(context, huge.c_str(), 1, Deep::identity, 0), -1);
    EXPECT_EQ(Quill_delete_userfunc(context, huge.c_str()), -1);

    EXPECT_EQ(Quill_substitution(context, (longest + " = 1").c_str(), 0, nullptr, nullptr, nullptr), 0);
    // Assignment refuses both overlong targets with -29, and the declaration does the same for "d"
    // followed by 34 n's, a 35-character name.
    EXPECT_EQ(Quill_substitution(context, (too_long + " = 1").c_str(), 0, nullptr, nullptr, nullptr), -29);
    EXPECT_EQ(Quill_substitution(context, (huge + " = 1").c_str(), 0, nullptr, nullptr, nullptr), -29);
    EXPECT_EQ(quill::declare_arrays(context, ("d" + too_long + "(2)").c_str(), 0), -29);
    context->expr_text = huge.c_str();
    // As an expression, the 100000-character name gives -11, the same code the overlong numbers
    // below give.
    EXPECT_EQ(Quill(context), -11);

    // The host's reference reader takes the first 33 characters and stops there.
    std::string reference = std::string(100000, 'q') + "(1)";
    char* p = reference.data();
    intptr_t i = 0, j = 0;
    // Only the first 33 q's are read, and that name was never made, so the result is -6. The 33
    // n's, in contrast, were assigned above, so the next call finds them with 0 and leaves p 33
    // bytes further on.
    EXPECT_EQ(Quill_get_paramname(context, &p, &info, &i, &j), -6);
    reference = huge + "(1)";
    p = reference.data();
    EXPECT_EQ(Quill_get_paramname(context, &p, &info, &i, &j), 0);
    EXPECT_EQ(p, reference.data() + 33);
}

TEST(DeepInputs, NumbersAtAndPastTheirLimit) {
    Deep deep;
    Quill_context* context = deep.get();
    const struct {
        std::string text;
        intptr_t code;
    } cases[] = {
        {std::string(33, '7'), 0},
        {std::string(34, '7'), -11},
        {std::string(1000000, '7'), -11},
        {"0." + std::string(1000000, '0'), -11},
        {"1e+" + std::string(1000000, '9'), -11},
        {std::string(32, '1') + "b", 0},
        {std::string(1000000, 'f') + "h", -11},
        {std::string(300, '9') + std::string(500000, ' '), -11},
    };
    for (const auto& c : cases) {
        // Each text must give the same code when evaluated and when assigned to x.
        EXPECT_EQ(Quill_n(context, c.text.data(), static_cast<intptr_t>(c.text.size())), c.code) << c.text.substr(0, 40);
        EXPECT_EQ(Quill_substitution(context, ("x = " + c.text).c_str(), 0, nullptr, nullptr, nullptr), c.code)
            << c.text.substr(0, 40);
    }
}

// ---- Every byte value --------------------------------------------------------------

TEST(DeepInputs, EveryPairOfBytesThroughTheExpressionEntries) {
    Deep deep;
    Quill_context* context = deep.get();
    // The table is recorded first, so afterwards only the names the pairs created are checked.
    const quill_test::TableRecord before(*context);
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            // The pair has no terminator; both calls get its length of 2 and must not read past
            // it.
            const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
            const intptr_t code = Quill_n(context, pair, 2);
            // A pair may succeed or fail, but no call may return a positive code; ASSERT stops at
            // the first pair that does, and the message names its two bytes.
            ASSERT_LE(code, 0) << first << " " << second;
            const intptr_t assigned = Quill_substitution_n(context, pair, 2, 0, nullptr, nullptr, nullptr);
            ASSERT_LE(assigned, 0) << first << " " << second;
        }
    }
    // Two bytes assign at most an empty level, 0, to a one-letter name.
    for (const quill_test::EntryRecord& entry : quill_test::TableRecord(*context).entries) {
        // Names that were in the table before the pairs ran are skipped.
        const quill_test::EntryRecord* old = before.find(entry.name);
        if (old != nullptr) continue;
        EXPECT_EQ(entry.name.size(), 1u);
        EXPECT_EQ(entry.attr, ATTR_SCALAR);
        EXPECT_EQ(entry.words[0], 0u);
    }
}

}  // namespace
