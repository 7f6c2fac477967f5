// apply_settings and the variable list's rows, called directly: the checks
// in their order with each message, what is stored and what is not, and the
// sorting of every column in both directions.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "desk.h"
#include "settings.h"
#include "statements.h"
#include "variable_list.h"

namespace {

using qldesk::apply_settings;
using qldesk::host_state;
using qldesk::SettingsForm;

// The state is built directly, without a Desk: stacks of 16, temporary variables, the
// duplicate-label check, check_stop polling, seed 1, hex-name rejection and the seed from the
// clock. These are the values read_settings must show.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Quill_init(&state.context), 0);
        Quill_program& program = state.program;
        program.if_stack_size = program.for_stack_size = program.gosub_stack_size = 16;
        program.temporary_variables = 1;
        program.check_duplicate_labels = 1;
        program.on_poll = qldesk::check_stop;
        program.random_seed = 1;
        state.context.reject_hex_names = 1;
        state.seed_from_time = 1;
    }
    void TearDown() override { Quill_term(&state.context); }

    host_state state{};
    // The full 64-bit seed lives outside host_state and is passed by reference to read_settings
    // and apply_settings.
    uint64_t seed = 1;
};

// The fourth limit is the context's paren_limit, 64 after Quill_init. Going by
// OkStoresEverySetting, flags 0, 4 and 5 are temporary_variables, check_duplicate_labels and
// reject_hex_names, the three set in SetUp.
TEST_F(Settings, OpeningStateShowsTheDefaults) {
    SettingsForm form = qldesk::read_settings(state, seed);
    EXPECT_EQ(form.seed, "1");
    EXPECT_TRUE(form.seed_from_time);
    EXPECT_EQ(form.limits, (std::array<std::string, 4>{"16", "16", "16", "64"}));
    EXPECT_EQ(form.flags,
              (std::array<bool, 9>{true, false, false, false, true, true, false, false, false}));
}

// The seed is checked first, then the four limits in order. Each fails as unconvertible, above its
// maximum (1000000 for the stacks, 256 for parentheses) or below 1. Digit strings too large for
// any integer still count as out of range rather than unconvertible, and "4.5" counts as
// unconvertible.
TEST_F(Settings, EachCheckRefusesWithItsMessageAndStoresNothingElse) {
    struct Case {
        const char* seed;
        bool from_time;
        std::array<const char*, 4> limits;
        const char* message;
    } cases[] = {
        {"12x", false, {"8", "8", "8", "8"}, "乱数初期値に変換できない文字が含まれています"},
        {"-5", false, {"8", "8", "8", "8"}, "乱数初期値に変換できない文字が含まれています"},
        // Only digits, past 64 bits: out of range, not unconvertible.
        {"18446744073709551616", false, {"8", "8", "8", "8"},
         "乱数初期値には 18446744073709551615 以下の整数を設定してください"},
        {"7", false, {"x", "8", "8", "0"}, "if ネスト数に変換できない文字が含まれています"},
        {"7", false, {"8", "", "8", "8"}, "for ネスト数に変換できない文字が含まれています"},
        {"7", false, {"8", "8", "3000000000", "8"},
         "gosub ネスト数には 1000000 以下の整数を設定してください"},
        {"7", false, {"2147483647", "8", "8", "8"},
         "if ネスト数には 1000000 以下の整数を設定してください"},
        {"7", false, {"8", "1000001", "8", "8"},
         "for ネスト数には 1000000 以下の整数を設定してください"},
        {"7", false, {"8", "8", "8", "257"}, "括弧数には 256 以下の整数を設定してください"},
        {"7", false, {"8", "8", "8", "99999999999999999999"},
         "括弧数には 256 以下の整数を設定してください"},
        {"7", false, {"-99999999999999999999", "8", "8", "8"},
         "if ネスト数には 1 以上の整数を設定してください"},
        {"7", false, {"8", "8", "8", "4.5"}, "括弧数に変換できない文字が含まれています"},
        {"7", false, {"0", "8", "8", "8"}, "if ネスト数には 1 以上の整数を設定してください"},
        {"7", false, {"8", "8", "8", "0"}, "括弧数には 1 以上の整数を設定してください"},
        {"7", false, {"8", "8", "8", "-3"}, "括弧数には 1 以上の整数を設定してください"},
        // With the seed from the clock the seed field is not looked at.
        {"zzz", true, {"8", "-1", "8", "8"}, "for ネスト数には 1 以上の整数を設定してください"},
    };
    for (const Case& c : cases) {
        // State is rebuilt for each case, so a value stored by an earlier case cannot hide this
        // one's.
        TearDown();
        SetUp();
        SettingsForm form = qldesk::read_settings(state, seed);
        form.seed = c.seed;
        form.seed_from_time = c.from_time;
        for (int index = 0; index < 4; ++index) form.limits[index] = c.limits[index];
        // All flags are cleared, so any flag stored despite the refusal would show as a changed
        // temporary_variables or on_poll.
        form.flags.fill(false);
        EXPECT_EQ(apply_settings(state, seed, form), c.message) << c.seed;
        // The clock setting is kept; nothing of the rest is.
        EXPECT_EQ(state.seed_from_time, c.from_time ? 1u : 0u);
        EXPECT_EQ(seed, 1u);
        EXPECT_EQ(state.program.if_stack_size, 16);
        EXPECT_EQ(state.program.for_stack_size, 16);
        EXPECT_EQ(state.context.paren_limit, 64);
        EXPECT_EQ(state.program.temporary_variables, 1);
        EXPECT_NE(state.program.on_poll, nullptr);
    }
}

TEST_F(Settings, OkStoresEverySetting) {
    SettingsForm form = qldesk::read_settings(state, seed);
    form.seed_from_time = false;
    // Leading spaces are accepted. The seed is stored whole, and random_seed gets its low 32 bits,
    // 4294967301 - 4294967296 = 5.
    form.seed = "  4294967301";  // 2^32 + 5
    form.limits = {"3", "4", "5", "6"};
    form.flags = {false, true, true, true, false, false, true, true, true};
    ASSERT_EQ(apply_settings(state, seed, form), "");
    EXPECT_EQ(seed, 4294967301u);
    EXPECT_EQ(state.program.random_seed, 5u);
    EXPECT_EQ(state.seed_from_time, 0u);
    EXPECT_EQ(state.program.if_stack_size, 3);
    EXPECT_EQ(state.program.for_stack_size, 4);
    EXPECT_EQ(state.program.gosub_stack_size, 5);
    EXPECT_EQ(state.context.paren_limit, 6);
    EXPECT_EQ(state.program.temporary_variables, 0);
    EXPECT_EQ(state.program.end_in_subroutine_ok, 1);
    EXPECT_EQ(state.program.comment_colon_ends, 1);
    EXPECT_EQ(state.program.comment_quotes_protect, 1);
    EXPECT_EQ(state.program.check_duplicate_labels, 0);
    EXPECT_EQ(state.context.reject_hex_names, 0);
    EXPECT_EQ(state.program.strip_expression_spaces, 1);
    EXPECT_EQ(state.program.on_poll, nullptr);
    EXPECT_EQ(state.show_time, 1u);
    // Reading the settings back gives the same flags, so read and apply map the flags the same
    // way.
    EXPECT_EQ(qldesk::read_settings(state, seed).flags, form.flags);

    // An empty seed is 0; clearing 1015 brings the stop test back.
    form.seed = "";
    // Flag 7 set clears on_poll, and clearing it restores qldesk::check_stop.
    form.flags[7] = false;
    ASSERT_EQ(apply_settings(state, seed, form), "");
    EXPECT_EQ(seed, 0u);
    EXPECT_EQ(state.program.on_poll, qldesk::check_stop);
}

// The largest values pass the checks, and a run with stacks of that size still returns 0.
TEST_F(Settings, TheLargestLimitsAreWhatARunHonours) {
    SettingsForm form = qldesk::read_settings(state, seed);
    form.limits = {"1000000", "1000000", "1000000", "256"};
    ASSERT_EQ(apply_settings(state, seed, form), "");

    // The three stacks at their largest are reserved for every run.
    Quill_program& program = state.program;
    program.source = "a = 1\nb = a + 1\n";
    program.source_length = std::strlen(program.source);
    // No poll, so the direct run makes no stop check.
    program.on_poll = nullptr;
    EXPECT_EQ(Quill_BASIC(&state.context, &program), 0);

    // Parentheses nest as deep as the limit says.
    std::string deepest = std::string(256, '(') + "1" + std::string(256, ')');
    state.context.expr_text = deepest.c_str();
    EXPECT_EQ(Quill(&state.context), 0);
    std::string deeper = "(" + deepest + ")";
    state.context.expr_text = deeper.c_str();
    // 256 nested parentheses evaluate, and one more fails with QUILL_NESTING_TOO_DEEP, so
    // paren_limit bounds the depth exactly.
    EXPECT_EQ(Quill(&state.context), QUILL_NESTING_TOO_DEEP);
}

TEST_F(Settings, RestoredDefaultsStoreTheSeedEvenFromTheClock) {
    SettingsForm form = qldesk::read_settings(state, seed);
    form.seed_from_time = false;
    form.seed = "12345";
    ASSERT_EQ(apply_settings(state, seed, form), "");
    ASSERT_EQ(seed, 12345u);

    // As "既定値に戻す" shows them: the seed field is disabled, yet stored.
    SettingsForm defaults = form;
    defaults.seed = "1";
    defaults.seed_from_time = true;
    // take_seed makes apply_settings store the seed field even with seed_from_time set; otherwise
    // that field is not looked at.
    defaults.take_seed = true;
    ASSERT_EQ(apply_settings(state, seed, defaults), "");
    EXPECT_EQ(seed, 1u);
    EXPECT_EQ(state.program.random_seed, 1u);
}

class VariableList : public ::testing::Test {
protected:
    // Seven variables: four scalars whose names differ in case, underscores and digits, one
    // two-dimensional array and two one-dimensional arrays of different lengths.
    void SetUp() override {
        ASSERT_NE(Quill_init(&context), 0);
        make("b1", 0);
        make("A2", 0);
        make("a_1", 0);
        make("aa", 0);
        make("grid", 2, 10, 3);
        make("vec", 1, 5);
        make("big", 1, 30);
    }
    void TearDown() override { Quill_term(&context); }

    void make(const char* name, intptr_t kind, intptr_t dim1 = 1, intptr_t dim2 = 1) {
        Quill_varinfo info{};
        std::strcpy(info.name, name);
        info.var_kind = kind;
        info.dim1 = dim1;
        info.dim2 = dim2;
        // An ASSERT in a void helper returns only from make, so SetUp goes on after a failed
        // creation.
        ASSERT_EQ(Quill_new_param(&context, &info), 1);
    }
    // Maps sorted row indices to names for comparison.
    std::vector<std::string> names(const std::vector<size_t>& order) const {
        std::vector<std::string> result;
        for (size_t index : order) result.push_back(rows.row(index).name);
        return result;
    }

    Quill_context context{};
    qldesk::VariableRows rows;
};

// fill lists rows in byte order of their names, so "A2" comes before "a_1"; unused dimensions show
// as "-".
TEST_F(VariableList, RowsCarryTheFourColumnsTexts) {
    ASSERT_EQ(rows.fill(&context), 1);
    ASSERT_EQ(rows.size(), 7u);
    std::vector<std::string> listed;
    for (size_t index = 0; index < rows.size(); ++index) {
        qldesk::RowTexts texts = rows.texts(index);
        listed.push_back(texts.name + "|" + texts.kind + "|" + texts.x + "|" + texts.y);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"A2|通常|-|-", "a_1|通常|-|-", "aa|通常|-|-",
                                                "b1|通常|-|-", "big|1次元|30|-",
                                                "grid|2次元|10|3", "vec|1次元|5|-"}));
}

// One sort call sorts ascending and sets the column's descending flag, so the next call sorts
// descending. In the kind column, big and vec tie and keep their earlier order both ways. In the x
// column the scalars tie at dim1 1 ahead of 5, 10 and 30. In the y column only grid differs, so it
// moves between last and first.
TEST_F(VariableList, EveryColumnSortsAscendingThenDescending) {
    // Each column starts from the enumeration's order; ties keep the order
    // they had before the click.
    struct Case {
        int column;
        std::vector<std::string> ascending, descending;
    } cases[] = {
        {qldesk::column_name,
         {"A2", "a_1", "aa", "b1", "big", "grid", "vec"},
         {"vec", "grid", "big", "b1", "aa", "a_1", "A2"}},
        {qldesk::column_kind,
         {"A2", "a_1", "aa", "b1", "big", "vec", "grid"},
         {"grid", "big", "vec", "A2", "a_1", "aa", "b1"}},
        {qldesk::column_x,
         {"A2", "a_1", "aa", "b1", "vec", "grid", "big"},
         {"big", "grid", "vec", "A2", "a_1", "aa", "b1"}},
        {qldesk::column_y,
         {"A2", "a_1", "aa", "b1", "big", "vec", "grid"},
         {"grid", "A2", "a_1", "aa", "b1", "big", "vec"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(rows.fill(&context), 1);
        std::vector<size_t> order{0, 1, 2, 3, 4, 5, 6};
        // sort reorders the index vector in place and flips the column's flag.
        rows.sort(c.column, order);
        EXPECT_EQ(names(order), c.ascending) << c.column;
        EXPECT_TRUE(rows.descending(c.column));
        rows.sort(c.column, order);
        EXPECT_EQ(names(order), c.descending) << c.column;
        EXPECT_FALSE(rows.descending(c.column));
    }
}

TEST_F(VariableList, FillStartsAfreshWithClearedFlags) {
    ASSERT_EQ(rows.fill(&context), 1);
    std::vector<size_t> order{0, 1};
    rows.sort(qldesk::column_x, order);
    ASSERT_TRUE(rows.descending(qldesk::column_x));
    // With every variable deleted, fill still succeeds but yields no rows, and the earlier sort's
    // flag is cleared.
    Quill_delete_param_all(&context);
    EXPECT_EQ(rows.fill(&context), 1);
    EXPECT_EQ(rows.size(), 0u);
    EXPECT_FALSE(rows.descending(qldesk::column_x));
}

}  // namespace
