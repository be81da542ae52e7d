/*
 * Evaluates easing curves through a table of function pointers indexed by EaseType, and converts
 * between the enum and its names. The table, the enum and the name list must stay in the same
 * order, since one index serves all three.
 */
#include "platform/core/StringUtil.h"
#include "platform/motion/Ease.h"

#include <cctype>
#include <tweeny/easing.h>

namespace lip {

namespace {
using Curve = float (*)(float);

// Only the argument's type matters: it lets E be deduced, and the lambda calls that type's static
// run from 0 to 1. Having no captures, the lambda converts to a plain function pointer.
template <class E>
constexpr Curve Of(E) {
    return [](float t) { return E::template run<float>(t, 0.0f, 1.0f); };
}

using tweeny::easing;
// Indexed by EaseType.
constexpr Curve kCurves[] = {
    Of(easing::linear),
    Of(easing::quadraticIn), Of(easing::quadraticOut), Of(easing::quadraticInOut),
    Of(easing::cubicIn), Of(easing::cubicOut), Of(easing::cubicInOut),
    Of(easing::quarticIn), Of(easing::quarticOut), Of(easing::quarticInOut),
    Of(easing::quinticIn), Of(easing::quinticOut), Of(easing::quinticInOut),
    Of(easing::sinusoidalIn), Of(easing::sinusoidalOut), Of(easing::sinusoidalInOut),
    Of(easing::exponentialIn), Of(easing::exponentialOut), Of(easing::exponentialInOut),
    Of(easing::circularIn), Of(easing::circularOut), Of(easing::circularInOut),
    Of(easing::bounceIn), Of(easing::bounceOut), Of(easing::bounceInOut),
    Of(easing::backIn), Of(easing::backOut), Of(easing::backInOut),
    Of(easing::elasticIn), Of(easing::elasticOut), Of(easing::elasticInOut),
};
constexpr size_t kCount = std::size(kCurves);
// Catches a missing or extra curve, but not two entries in the wrong order.
static_assert(kCount == std::size(EnumNames<EaseType>::names), "one curve per ease name");

}  // namespace

// The lower test is written as a negation so that a NaN t also gives 0.
float Ease::Evaluate(EaseType type, float t) {
    // Several curves (exponential, elastic) miss their ends by a hair; a tween must land exactly.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    auto i = static_cast<size_t>(type);
    // A value outside the enum falls back to index 0, linear, just as Name does.
    return kCurves[i < kCount ? i : 0](t);
}

std::optional<EaseType> Ease::Parse(std::string_view name) {
    const auto& names = EnumNames<EaseType>::names;
    for (size_t i = 0; i < std::size(names); ++i)
        if (EqualsIgnoreCase(names[i], name)) return static_cast<EaseType>(i);
    return std::nullopt;
}

std::string_view Ease::Name(EaseType type) {
    auto i = static_cast<size_t>(type);
    return i < std::size(EnumNames<EaseType>::names) ? EnumNames<EaseType>::names[i] : std::string_view("linear");
}

}  // namespace lip
