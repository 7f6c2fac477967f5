// kept_settings.cpp - the kept settings as string values in the registry,
// each named by its key and holding its UTF-8 text as UTF-16.

#include "kept_settings.h"

#include <vector>

#include "wide_text.h"

namespace qldesk {

using quill::platform::utf8_from_wide;
using quill::platform::wide_from_utf8;

// When the key cannot be opened or made, key_ stays null, so every read gives nullopt and every
// write does nothing.
RegistryKeptTexts::RegistryKeptTexts(const wchar_t* key) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr) !=
        ERROR_SUCCESS)
        key_ = nullptr;
}

RegistryKeptTexts::~RegistryKeptTexts() {
    if (key_ != nullptr) RegCloseKey(key_);
}

std::optional<std::string> RegistryKeptTexts::read(const char* name) const {
    if (key_ == nullptr) return std::nullopt;
    std::wstring value_name = wide_from_utf8(name);
    DWORD type = 0, size = 0;
    // The first query only asks for the size in bytes; a value of any type other than REG_SZ
    // counts as missing.
    if (RegQueryValueExW(key_, value_name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    // One zeroed wchar_t beyond size / 2 guarantees a terminator even when the stored string has
    // none: a size of 10 bytes gives 6 elements.
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key_, value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return utf8_from_wide(text.data());
}

void RegistryKeptTexts::write(const char* name, const std::string& value) {
    if (key_ == nullptr) return;
    std::wstring text = wide_from_utf8(value);
    // The byte count includes the terminating NUL that REG_SZ expects: a value of 3 characters
    // writes 8 bytes.
    RegSetValueExW(key_, wide_from_utf8(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace qldesk
