#pragma once
// What a gate does with what runs onto it.
#include <string_view>

#include "platform/core/FieldCodec.h"

namespace lip {

enum class eGateType {
    elevatorBelt = 0,  // buys lipsticks, empties the runner
    decorate = 1,      // scenery
};

template <>
struct EnumNames<eGateType> {
    static constexpr bool defined = true;
    static constexpr std::string_view names[] = {"elevatorBelt", "decorate"};
};

}  // namespace lip
