// kept_form.cpp - the keys of the kept settings and how each control's
// state is written as text and read back.

#include "kept_form.h"

namespace qldesk {
namespace {

// The keys follow the form's order: the four limits, then the nine boxes.
const char* const limit_keys[4] = {"settings/if_nesting", "settings/for_nesting",
                                   "settings/gosub_nesting", "settings/parentheses"};
const char* const flag_keys[9] = {
    "settings/temporary_variables",    "settings/end_in_subroutine_ok",
    "settings/comment_colon_ends",     "settings/comment_quotes_protect",
    "settings/check_duplicate_labels", "settings/reject_hex_names",
    "settings/strip_expression_spaces", "settings/no_stop_button",
    "settings/show_time",
};
const char* const seed_key = "settings/seed";
const char* const seed_from_time_key = "settings/seed_from_time";

// A box is kept as "true" or "false", as QSettings writes a bool.
std::string tick_text(bool ticked) { return ticked ? "true" : "false"; }
bool ticked(const std::string& text) { return text == "true" || text == "1"; }

}  // namespace

void keep_form(KeptTexts& store, const SettingsForm& form) {
    store.write(seed_key, form.seed);
    store.write(seed_from_time_key, tick_text(form.seed_from_time));
    for (int index = 0; index < 4; ++index) store.write(limit_keys[index], form.limits[index]);
    for (int index = 0; index < 9; ++index) store.write(flag_keys[index], tick_text(form.flags[index]));
}

std::optional<SettingsForm> kept_form(const KeptTexts& store) {
    SettingsForm form;
    std::optional<std::string> seed = store.read(seed_key);
    std::optional<std::string> seed_from_time = store.read(seed_from_time_key);
    if (!seed || !seed_from_time) return std::nullopt;
    form.seed = *seed;
    form.seed_from_time = ticked(*seed_from_time);
    for (int index = 0; index < 4; ++index) {
        std::optional<std::string> limit = store.read(limit_keys[index]);
        if (!limit) return std::nullopt;
        form.limits[index] = *limit;
    }
    for (int index = 0; index < 9; ++index) {
        std::optional<std::string> flag = store.read(flag_keys[index]);
        if (!flag) return std::nullopt;
        form.flags[index] = ticked(*flag);
    }
    return form;
}

}  // namespace qldesk
