// settings.h - the run settings as dialog 102 shows them, and apply_settings,
// which checks the form and stores it (plain C++, so tests call it directly).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qldesk {

struct host_state;

// The controls of dialog 102, as text and ticks.
struct SettingsForm {
    std::string seed;                  // 1001, unsigned decimal
    bool seed_from_time = true;        // 1007
    std::array<std::string, 4> limits; // 1002..1005: if, for, gosub, parentheses
    std::array<bool, 9> flags{};       // 1008..1016
};

// Names of the four numeric settings in messages.
inline constexpr const char* limit_names[4] = {"if ネスト数", "for ネスト数", "gosub ネスト数",
                                               "括弧数"};

// The form as the dialog opens.
SettingsForm read_settings(const host_state& state, uint64_t seed);

// Stores seed_from_time first, then checks the seed (when 1007 is clear) and
// the four numbers in order. Gives the message (UTF-8) of the first failed
// check, storing nothing more; or an empty text after storing everything.
std::string apply_settings(host_state& state, uint64_t& seed, const SettingsForm& form);

// The whole form or nothing: false, with nothing stored, when a check fails
// (settings kept from an earlier launch are taken so).
bool apply_whole_settings(host_state& state, uint64_t& seed, const SettingsForm& form);

}  // namespace qldesk
