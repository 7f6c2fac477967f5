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
    // The seed is stored even while 1007 is ticked: "既定値に戻す" brings
    // the default seed back along with the rest.
    bool take_seed = false;
};

// Names of the four numeric settings in messages.
inline constexpr const char* limit_names[4] = {"if ネスト数", "for ネスト数", "gosub ネスト数",
                                               "括弧数"};

// The most that a run can honour. Each nesting of if, for and gosub takes a
// slot of 8 bytes that the run reserves in advance, so the three stacks at
// their largest take 24 MB together; parentheses nest no deeper than the
// evaluator goes (256 levels), whatever a larger limit says.
inline constexpr int64_t largest_stack_limit = 1000000;
inline constexpr int64_t largest_paren_limit = 256;
inline constexpr int64_t largest_limits[4] = {largest_stack_limit, largest_stack_limit,
                                              largest_stack_limit, largest_paren_limit};

// The form as the dialog opens.
SettingsForm read_settings(const host_state& state, uint64_t seed);

// Stores seed_from_time first, then checks the seed (when 1007 is clear, or
// take_seed is set) and the four numbers in order, each between 1 and its
// largest value. Gives the message (UTF-8) of the first failed
// check, storing nothing more; or an empty text after storing everything.
std::string apply_settings(host_state& state, uint64_t& seed, const SettingsForm& form);

// The whole form or nothing: false, with nothing stored, when a check fails
// (settings kept from an earlier launch are taken so).
bool apply_whole_settings(host_state& state, uint64_t& seed, const SettingsForm& form);

}  // namespace qldesk
