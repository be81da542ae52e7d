/*
 * Maps key codes to their names and back through one table of member names plus a short table of
 * everyday aliases.
 */
#include "platform/core/StringUtil.h"
#include "platform/input/KeyCode.h"

#include <array>
#include <cctype>
#include <string>

namespace lip {

namespace {

// Indexed by the enum's value, so the order must match KeyCode entry for entry; the array type
// fixes the length but not the order.
constexpr std::array<std::string_view, kKeyCodeCount> kNames = {
    "None",
    "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Space", "Escape", "Return", "Backspace", "Tab",
    "LeftShift", "RightShift", "LeftControl", "RightControl",
    "Mouse0", "Mouse1", "Mouse2",
};

struct Alias {
    std::string_view name;
    KeyCode key;
};
constexpr Alias kAliases[] = {
    {"left", KeyCode::LeftArrow},       {"right", KeyCode::RightArrow},    {"up", KeyCode::UpArrow},
    {"down", KeyCode::DownArrow},       {"esc", KeyCode::Escape},          {"enter", KeyCode::Return},
    {"left shift", KeyCode::LeftShift}, {"right shift", KeyCode::RightShift},
    {"left ctrl", KeyCode::LeftControl}, {"right ctrl", KeyCode::RightControl},
    {"mouse 0", KeyCode::Mouse0},       {"mouse 1", KeyCode::Mouse1},      {"mouse 2", KeyCode::Mouse2},
};


}  // namespace

// The cast to size_t turns a negative value into a huge one, so the single bound check covers both
// ends; Count also gives "None".
std::string_view KeyCodeName(KeyCode key) {
    auto i = static_cast<size_t>(key);
    return i < kNames.size() ? kNames[i] : std::string_view("None");
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    // "None" is a member but never a key anyone presses; start after it.
    for (size_t i = 1; i < kNames.size(); ++i)
        if (EqualsIgnoreCase(name, kNames[i])) return static_cast<KeyCode>(i);
    for (const Alias& a : kAliases)
        if (EqualsIgnoreCase(name, a.name)) return a.key;
    // A lone digit counts up from Alpha0, so "7" gives Alpha7; this needs Alpha0 to Alpha9 to stay
    // consecutive in the enum.
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    return std::nullopt;
}

}  // namespace lip
