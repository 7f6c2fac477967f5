// settings.cpp - reading the settings into the form and the checks of OK.

#include "settings.h"

#include <cinttypes>
#include <cstdio>
#include <optional>

#include "desk.h"
#include "statements.h"

namespace qldesk {
namespace {

// A whole decimal number: blanks before it, an optional sign (where one is
// allowed), digits and nothing behind them. Digits past what 64 bits hold
// give too_large (too_small with a minus sign): the text is a number, only
// out of range.
struct WholeNumber {
    enum { number, not_a_number, too_large, too_small } kind = not_a_number;
    uint64_t magnitude = 0;
    bool negative = false;
};

WholeNumber parse_whole_number(const std::string& text, bool sign_allowed) {
    WholeNumber result;
    size_t index = 0;
    while (index < text.size() && (text[index] == ' ' || text[index] == '\t')) ++index;
    if (sign_allowed && index < text.size() && (text[index] == '-' || text[index] == '+')) {
        result.negative = text[index] == '-';
        ++index;
    }
    if (index == text.size()) return result;
    bool overflow = false;
    for (; index < text.size(); ++index) {
        char byte = text[index];
        if (byte < '0' || byte > '9') return result;
        unsigned digit = static_cast<unsigned>(byte - '0');
        if (result.magnitude > (UINT64_MAX - digit) / 10) overflow = true;
        else result.magnitude = result.magnitude * 10 + digit;
    }
    if (overflow) result.kind = result.negative ? WholeNumber::too_small : WholeNumber::too_large;
    else result.kind = WholeNumber::number;
    return result;
}

std::string format_message(const char* pattern, const char* name, int64_t bound) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, name, bound);
    return text;
}

constexpr int64_t lowest_limit = 1;

}  // namespace

SettingsForm read_settings(const host_state& state, uint64_t seed) {
    const Quill_program& program = state.program;
    SettingsForm form;
    form.seed = std::to_string(seed);
    form.seed_from_time = state.seed_from_time != 0;
    const intptr_t limits[4] = {program.if_stack_size, program.for_stack_size,
                                program.gosub_stack_size, state.context.paren_limit};
    for (int index = 0; index < 4; ++index)
        form.limits[index] = std::to_string(static_cast<int32_t>(limits[index]));
    form.flags = {program.temporary_variables != 0,   program.end_in_subroutine_ok != 0,
                  program.comment_colon_ends != 0,    program.comment_quotes_protect != 0,
                  program.check_duplicate_labels != 0, state.context.reject_hex_names != 0,
                  program.strip_expression_spaces != 0, program.on_poll == nullptr,
                  state.show_time != 0};
    return form;
}

std::string apply_settings(host_state& state, uint64_t& seed, const SettingsForm& form) {
    // 1. Kept even when a later check fails.
    state.seed_from_time = form.seed_from_time ? 1 : 0;

    // 2. The seed, only when it is not taken from the clock. An empty field
    // is 0; the field holds at most 31 characters.
    std::optional<uint64_t> new_seed;
    if (!form.seed_from_time || form.take_seed) {
        std::string field = form.seed.substr(0, 31);
        bool blank = field.find_first_not_of(" \t") == std::string::npos;
        WholeNumber seed_number = parse_whole_number(field, false);
        if (blank) new_seed = 0;
        else if (seed_number.kind == WholeNumber::number) new_seed = seed_number.magnitude;
        else if (seed_number.kind == WholeNumber::too_large)
            return "乱数初期値には 18446744073709551615 以下の整数を設定してください";
        else return "乱数初期値に変換できない文字が含まれています";
    }

    // 3. The four numbers, in order; the first failure stops.
    int64_t limits[4];
    for (int index = 0; index < 4; ++index) {
        WholeNumber number = parse_whole_number(form.limits[index], true);
        if (number.kind == WholeNumber::not_a_number)
            return std::string(limit_names[index]) + "に変換できない文字が含まれています";
        bool too_small = number.kind == WholeNumber::too_small ||
                         (number.kind == WholeNumber::number &&
                          (number.negative || number.magnitude < uint64_t{lowest_limit}));
        if (too_small)
            return format_message("%sには %" PRId64 " 以上の整数を設定してください",
                                  limit_names[index], lowest_limit);
        if (number.kind == WholeNumber::too_large ||
            number.magnitude > static_cast<uint64_t>(largest_limits[index]))
            return format_message("%sには %" PRId64 " 以下の整数を設定してください",
                                  limit_names[index], largest_limits[index]);
        limits[index] = static_cast<int64_t>(number.magnitude);
    }

    // 4. Everything else.
    Quill_program& program = state.program;
    if (new_seed) {
        seed = *new_seed;
        program.random_seed = static_cast<uint32_t>(seed);
    }
    program.if_stack_size = limits[0];
    program.for_stack_size = limits[1];
    program.gosub_stack_size = limits[2];
    state.context.paren_limit = limits[3];
    program.temporary_variables = form.flags[0];
    program.end_in_subroutine_ok = form.flags[1];
    program.comment_colon_ends = form.flags[2];
    program.comment_quotes_protect = form.flags[3];
    program.check_duplicate_labels = form.flags[4];
    state.context.reject_hex_names = form.flags[5];
    program.strip_expression_spaces = form.flags[6];
    program.on_poll = form.flags[7] ? nullptr : check_stop;
    state.show_time = form.flags[8] ? 1 : 0;
    return {};
}

bool apply_whole_settings(host_state& state, uint64_t& seed, const SettingsForm& form) {
    // The checks run on a scratch record first: apply_settings keeps the
    // first box even when a later check fails.
    host_state scratch{};
    uint64_t scratch_seed = seed;
    if (!apply_settings(scratch, scratch_seed, form).empty()) return false;
    apply_settings(state, seed, form);
    return true;
}

}  // namespace qldesk
