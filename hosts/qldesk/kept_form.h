// kept_form.h - the settings form as qldesk keeps it between launches: one
// named text per control, in whatever store the platform keeps a program's
// settings in (a QSettings file on Linux, the registry on Windows).
#pragma once

#include <optional>
#include <string>

#include "settings.h"

namespace qldesk {

// Named texts; each platform's store says how it keeps them.
class KeptTexts {
public:
    virtual std::optional<std::string> read(const char* key) const = 0;
    virtual void write(const char* key, const std::string& value) = 0;

protected:
    ~KeptTexts() = default;
};

// The key of the last source file's name.
inline constexpr const char* last_file_key = "files/last";

void keep_form(KeptTexts& store, const SettingsForm& form);
// Nothing when no settings are kept or some are missing.
std::optional<SettingsForm> kept_form(const KeptTexts& store);

}  // namespace qldesk
