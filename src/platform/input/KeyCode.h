#pragma once
// Keys and pointer buttons the game can ask about. Mouse0 is the primary pointer: the left mouse button or a touch.
#include <optional>
#include <string_view>

namespace lip {

enum class KeyCode {
    None,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Escape, Return, Backspace, Tab,
    LeftShift, RightShift, LeftControl, RightControl,
    Mouse0, Mouse1, Mouse2,
    Count  // not a key
};

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

// The member's own spelling, e.g. "LeftArrow", "Mouse0".
std::string_view KeyCodeName(KeyCode key);
// Case-insensitive. Takes member names ("LeftArrow", "Return") and the short names of key settings and input
// scripts: "left", "right", "up", "down", "a".."z", "0".."9", "space", "escape"/"esc", "return"/"enter",
// "backspace", "tab", "left shift", "right shift", "left ctrl", "right ctrl", "mouse 0".."mouse 2".
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

}  // namespace lip
