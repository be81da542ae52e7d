#pragma once
// The key-value tween style: one call with a map of named arguments, e.g.
//   TweenArgs::MoveTo(followPoint, {{"z", 4.0f}, {"islocal", true}, {"time", 0.2f}, {"easetype", "linear"}});
// MoveTo keys: "position" (Vector3), "x", "y", "z" (one axis each; they override the matching part of
// "position", and alone they move only their axis), "islocal", "time" (default 1 s), "delay", "easetype"
// (a name or an EaseType; default kDefaultEase), "ignoretimescale" and "oncomplete".
// ValueTo keys: "from", "to", "onupdate" (called with the value), and "time", "delay", "easetype",
// "ignoretimescale", "oncomplete" as above.
// An unknown key, or a value of the wrong kind, is a warning and is ignored.
#include <functional>
#include <map>
#include <string>
#include <variant>

#include "platform/motion/Tween.h"

namespace lip {

class GameObject;

using TweenArg = std::variant<bool, int, float, double, std::string, Vector3, EaseType, std::function<void()>,
                              std::function<void(float)>>;
using TweenArgMap = std::map<std::string, TweenArg>;

class TweenArgs {
public:
    static constexpr EaseType kDefaultEase = EaseType::easeOutExpo;
    static constexpr float kDefaultTime = 1.0f;

    static TweenRef MoveTo(GameObject* target, const TweenArgMap& args);
    static TweenRef ValueTo(GameObject* target, const TweenArgMap& args);
    // Ends every tween on the object, without completion callbacks.
    static void Stop(GameObject* target);
};

}  // namespace lip
