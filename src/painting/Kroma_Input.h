/*
 * Gives KeyCode a table of text names, so that key fields can be stored as words, and declares a
 * key test for the input components.
 */
#pragma once
// Key fields of the paint-input components read by name in scenes ("Mouse0", "Space", ...).
#include "platform/core/FieldCodec.h"
#include "platform/input/KeyCode.h"

namespace lip {

// A specialisation has to be visible before its first use, so code that handles KeyCode fields by
// name needs this header included first.
template <>
struct EnumNames<KeyCode> {
    static constexpr bool defined = true;
    // Entries follow the order of the KeyCode enumerators. Renaming one stops scenes that hold the
    // old name from matching it.
    static constexpr std::string_view names[] = {
        "None",        "LeftArrow",  "RightArrow",  "UpArrow",      "DownArrow", "A",      "B",         "C",
        "D",           "E",          "F",           "G",            "H",         "I",      "J",         "K",
        "L",           "M",          "N",           "O",            "P",         "Q",      "R",         "S",
        "T",           "U",          "V",           "W",            "X",         "Y",      "Z",         "Alpha0",
        "Alpha1",      "Alpha2",     "Alpha3",      "Alpha4",       "Alpha5",    "Alpha6", "Alpha7",    "Alpha8",
        "Alpha9",      "Space",      "Escape",      "Return",       "Backspace", "Tab",    "LeftShift", "RightShift",
        "LeftControl", "RightControl", "Mouse0",    "Mouse1",       "Mouse2"};
};
// Breaks the build when a key is added or removed on one side alone. It compares lengths only, so
// two swapped names would still compile.
static_assert(std::size(EnumNames<KeyCode>::names) == static_cast<size_t>(KeyCode::Count));

// A key that is none or held.
bool KromaHeldOrNone(KeyCode key);

}  // namespace lip
