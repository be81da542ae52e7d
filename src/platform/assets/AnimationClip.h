#pragma once
// A clip as data: keyframed curves bound to properties of the animated object or its children, and events that
// call a method by name at a time in the clip. Clips live inside an AnimatorController.
//
// In files a key is [time, v0, v1, ...] with one to four values, e.g. a curve
//   {"path": "Needle", "property": "localPosition", "keys": [[0, -80, 0, 0], [0.5, 80, 0, 0], [1, -80, 0, 0]]}
// Properties on every object: "localPosition", "localEulerAngles", "localScale" (three values; fewer keep the
// remaining axes as they are) and "active" (one value, on above 0.5). Anything else is offered to the object's
// components that take animated values (AnimationTarget), e.g. "color", "fillAmount", "anchoredPosition",
// "blendShape.12" or "material._Color".
#include <string>
#include <vector>

#include "platform/core/FieldCodec.h"

namespace lip {

struct AnimationKey {
    float time = 0;
    float value[4] = {0, 0, 0, 0};
    int count = 0;  // how many of value are set
};

template <>
struct FieldCodec<AnimationKey> {
    static bool Read(const Json& v, AnimationKey& out, LoadContext& ctx);
    static Json Write(const AnimationKey& k, SaveContext&);
};

struct AnimationCurve {
    std::string path;      // child path from the animated object, "" for the object itself
    std::string property;
    std::vector<AnimationKey> keys;  // in time order
    bool step = false;     // hold each key until the next instead of interpolating ("active" always steps)

    // Value at time t; clamps before the first and after the last key. out gets `width()` floats.
    void Evaluate(float t, float* out) const;
    int width() const;  // the fewest values any key gives

    static void Describe(RecordFields<AnimationCurve>& f) {
        f.Field("path", &AnimationCurve::path).Field("property", &AnimationCurve::property)
            .Field("keys", &AnimationCurve::keys).Field("step", &AnimationCurve::step);
    }
};

struct AnimationEvent {
    float time = 0;
    std::string function;  // a method registered in a component description of the animated object

    static void Describe(RecordFields<AnimationEvent>& f) {
        f.Field("time", &AnimationEvent::time).Field("function", &AnimationEvent::function);
    }
};

struct AnimationClip {
    std::string name;
    float length = 0;  // 0: the time of the last key or event
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;

    float Duration() const;

    static void Describe(RecordFields<AnimationClip>& f) {
        f.Field("name", &AnimationClip::name).Field("length", &AnimationClip::length)
            .Field("loop", &AnimationClip::loop).Field("curves", &AnimationClip::curves)
            .Field("events", &AnimationClip::events);
    }
};

}  // namespace lip
