// kept_settings.cpp - the settings form and the last file name in a QSettings.

#include "kept_settings.h"

#include <QSettings>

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
const char* const file_name_key = "files/last";

QString key(const char* name) { return QString::fromLatin1(name); }

}  // namespace

void store_settings(QSettings& store, const SettingsForm& form) {
    store.setValue(key(seed_key), QString::fromStdString(form.seed));
    store.setValue(key(seed_from_time_key), form.seed_from_time);
    for (int index = 0; index < 4; ++index)
        store.setValue(key(limit_keys[index]), QString::fromStdString(form.limits[index]));
    for (int index = 0; index < 9; ++index) store.setValue(key(flag_keys[index]), form.flags[index]);
    store.sync();
}

std::optional<SettingsForm> stored_settings(const QSettings& store) {
    if (!store.contains(key(seed_key)) || !store.contains(key(seed_from_time_key)))
        return std::nullopt;
    SettingsForm form;
    form.seed = store.value(key(seed_key)).toString().toStdString();
    form.seed_from_time = store.value(key(seed_from_time_key)).toBool();
    for (int index = 0; index < 4; ++index) {
        if (!store.contains(key(limit_keys[index]))) return std::nullopt;
        form.limits[index] = store.value(key(limit_keys[index])).toString().toStdString();
    }
    for (int index = 0; index < 9; ++index) {
        if (!store.contains(key(flag_keys[index]))) return std::nullopt;
        form.flags[index] = store.value(key(flag_keys[index])).toBool();
    }
    return form;
}

void store_file_name(QSettings& store, const QString& name) {
    store.setValue(key(file_name_key), name);
    store.sync();
}

QString stored_file_name(const QSettings& store) {
    return store.value(key(file_name_key)).toString();
}

}  // namespace qldesk
