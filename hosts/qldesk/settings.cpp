// settings.cpp - reading the settings into the form and the checks of OK.

#include "settings.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "desk.h"
#include "statements.h"

namespace qldesk {
namespace {

// The seed field: at most 31 characters, unsigned decimal. An empty field is
// 0; a sign, any other character, or a number past 64 bits is refused.
std::optional<uint64_t> parse_seed(const std::string& field) {
    std::string text = field.substr(0, 31);
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    if (start == text.size()) return 0;
    uint64_t value = 0;
    for (size_t index = start; index < text.size(); ++index) {
        char byte = text[index];
        if (byte < '0' || byte > '9') return std::nullopt;
        unsigned digit = static_cast<unsigned>(byte - '0');
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// A signed 32-bit integer: blanks before it, an optional sign, digits and
// nothing behind them.
std::optional<int32_t> parse_int32(const std::string& text) {
    size_t index = 0;
    while (index < text.size() && (text[index] == ' ' || text[index] == '\t')) ++index;
    bool negative = false;
    if (index < text.size() && (text[index] == '-' || text[index] == '+')) {
        negative = text[index] == '-';
        ++index;
    }
    if (index == text.size()) return std::nullopt;
    int64_t value = 0;
    for (; index < text.size(); ++index) {
        char byte = text[index];
        if (byte < '0' || byte > '9') return std::nullopt;
        value = value * 10 + (byte - '0');
        if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<int32_t>(value);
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

    // 2. The seed, only when it is not taken from the clock.
    std::optional<uint64_t> new_seed;
    if (!form.seed_from_time) {
        new_seed = parse_seed(form.seed);
        if (!new_seed) return "乱数初期値に変換できない文字が含まれています";
    }

    // 3. The four numbers, in order; the first failure stops.
    int32_t limits[4];
    for (int index = 0; index < 4; ++index) {
        std::optional<int32_t> value = parse_int32(form.limits[index]);
        if (!value) return std::string(limit_names[index]) + "に変換できない文字が含まれています";
        if (*value < lowest_limit) {
            char text[128];
            std::snprintf(text, sizeof text, "%sには %" PRId64 " 以上の整数を設定してください",
                          limit_names[index], lowest_limit);
            return text;
        }
        limits[index] = *value;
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
