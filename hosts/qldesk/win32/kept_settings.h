// kept_settings.h - where qldesk keeps its settings between launches on
// Windows: text values under a key of the current user in the registry
// (HKEY_CURRENT_USER\Software\Quill\qldesk), where Windows programs keep
// theirs.
#pragma once

#include "windows_api.h"

#include <optional>
#include <string>

#include "kept_form.h"

namespace qldesk {

inline constexpr const wchar_t* kept_settings_key = L"Software\\Quill\\qldesk";

class RegistryKeptTexts final : public KeptTexts {
public:
    // The key is opened, and made when missing, under the current user.
    explicit RegistryKeptTexts(const wchar_t* key = kept_settings_key);
    ~RegistryKeptTexts();
    RegistryKeptTexts(const RegistryKeptTexts&) = delete;
    RegistryKeptTexts& operator=(const RegistryKeptTexts&) = delete;

    std::optional<std::string> read(const char* name) const override;
    void write(const char* name, const std::string& value) override;

private:
    HKEY key_ = nullptr;
};

}  // namespace qldesk
