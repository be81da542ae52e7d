/*
 * Gives each effect kind a fixed number and a matching text name.
 */
#pragma once
// The kinds of sound effect that game code asks the sound manager for.
#include <string_view>

#include "platform/core/FieldCodec.h"

namespace lip {

enum class eSoundClipType {
    none = 0,
    click = 1,
    sell = 2,
    collected = 3,
    lossLipstic = 4,
    shade = 5,
    shape = 6,
    fireMachineStart = 7,
    fireSound = 8,
    decorateStart = 9,
    decorate = 10,
    girlkiss = 11,
    girllaugh = 12,
    wowGirl = 13,
    success = 14,
};

template <>
struct EnumNames<eSoundClipType> {
    static constexpr bool defined = true;
    // Names are found by using the enumerator's value as the index, so names[2] must be "sell"; a
    // kind added to the enum needs its name at the same position here.
    static constexpr std::string_view names[] = {
        "none",       "click",       "sell",          "collected", "lossLipstic", "shade",    "shape",   "fireMachineStart",
        "fireSound",  "decorateStart", "decorate",    "girlkiss",  "girllaugh",   "wowGirl",  "success"};
};

}  // namespace lip
