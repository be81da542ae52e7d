#pragma once
// Named easing curves. The curves themselves come from tweeny; this maps the names that scenes and game code use
// onto them and pins both ends exactly, so a finished tween always lands on its target value.
#include <optional>
#include <string_view>

#include "platform/core/FieldCodec.h"

namespace lip {

// Member order is the order of the names below and of EnumNames<EaseType>; append only.
enum class EaseType {
    linear,
    easeInQuad, easeOutQuad, easeInOutQuad,
    easeInCubic, easeOutCubic, easeInOutCubic,
    easeInQuart, easeOutQuart, easeInOutQuart,
    easeInQuint, easeOutQuint, easeInOutQuint,
    easeInSine, easeOutSine, easeInOutSine,
    easeInExpo, easeOutExpo, easeInOutExpo,
    easeInCirc, easeOutCirc, easeInOutCirc,
    easeInBounce, easeOutBounce, easeInOutBounce,
    easeInBack, easeOutBack, easeInOutBack,
    easeInElastic, easeOutElastic, easeInOutElastic,
};

template <>
struct EnumNames<EaseType> {
    static constexpr bool defined = true;
    static constexpr std::string_view names[] = {
        "linear",
        "easeInQuad", "easeOutQuad", "easeInOutQuad",
        "easeInCubic", "easeOutCubic", "easeInOutCubic",
        "easeInQuart", "easeOutQuart", "easeInOutQuart",
        "easeInQuint", "easeOutQuint", "easeInOutQuint",
        "easeInSine", "easeOutSine", "easeInOutSine",
        "easeInExpo", "easeOutExpo", "easeInOutExpo",
        "easeInCirc", "easeOutCirc", "easeInOutCirc",
        "easeInBounce", "easeOutBounce", "easeInOutBounce",
        "easeInBack", "easeOutBack", "easeInOutBack",
        "easeInElastic", "easeOutElastic", "easeInOutElastic",
    };
};

class Ease {
public:
    // Eased progress for t in 0..1 (clamped). Exactly 0 at t <= 0 and exactly 1 at t >= 1; back and elastic
    // curves overshoot in between.
    static float Evaluate(EaseType type, float t);
    // By name, ignoring case, so "easeOutQuad", "easeoutquad" and "EaseOutQuad" all work. Empty when unknown.
    static std::optional<EaseType> Parse(std::string_view name);
    static std::string_view Name(EaseType type);
};

}  // namespace lip
