/*
 * Translates a map of named arguments into calls on the current TweenManager. Each start call
 * reads its own keys through an ArgReader, then the shared ones through ReadCommon, and only then
 * warns about unknown keys, because a key counts as known once it has been asked for. The tween is
 * started next, and Finish puts the delay, clock and completion callback on it through the
 * returned handle. Argument warnings therefore appear even when no tween can be started.
 */
#include "platform/motion/TweenArgs.h"

#include <optional>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/motion/TweenManager.h"

namespace lip {

namespace {

// Reads the argument map for one call; every complaint names the call and the key.
class ArgReader {
public:
    ArgReader(const char* call, const TweenArgMap& args) : call_(call), args_(args) {}

    // Accepts any of the three numeric kinds, so 4, 4.0 and 4.0f give the same result; a bool is a
    // separate kind and is refused.
    std::optional<float> Float(const char* key) {
        const TweenArg* v = Take(key);
        if (!v) return std::nullopt;
        if (auto* f = std::get_if<float>(v)) return *f;
        if (auto* d = std::get_if<double>(v)) return static_cast<float>(*d);
        if (auto* i = std::get_if<int>(v)) return static_cast<float>(*i);
        return WrongKind(key, "a number");
    }
    std::optional<bool> Bool(const char* key) {
        const TweenArg* v = Take(key);
        if (!v) return std::nullopt;
        if (auto* b = std::get_if<bool>(v)) return *b;
        return WrongKind(key, "true or false");
    }
    std::optional<Vector3> Vector(const char* key) {
        const TweenArg* v = Take(key);
        if (!v) return std::nullopt;
        if (auto* p = std::get_if<Vector3>(v)) return *p;
        return WrongKind(key, "a vector");
    }
    std::optional<EaseType> EaseArg(const char* key) {
        const TweenArg* v = Take(key);
        if (!v) return std::nullopt;
        if (auto* e = std::get_if<EaseType>(v)) return *e;
        if (auto* s = std::get_if<std::string>(v)) {
            if (auto e = Ease::Parse(*s)) return e;
            Log::Warning(std::string(call_) + ": unknown ease type \"" + *s + "\"; using " +
                         std::string(Ease::Name(TweenArgs::kDefaultEase)));
            // No value, as for a missing key, so ReadCommon keeps the default named in the
            // warning.
            return std::nullopt;
        }
        return WrongKind(key, "an ease type");
    }
    // Fn must be exactly one of the map's two function types; an "onupdate" given as a function
    // without parameters is a wrong kind. A missing or wrong argument yields an empty function,
    // which is tested for before it is installed.
    template <class Fn>
    Fn Callback(const char* key) {
        const TweenArg* v = Take(key);
        if (!v) return {};
        if (auto* f = std::get_if<Fn>(v)) return *f;
        WrongKind(key, "a callback");
        return {};
    }
    // Warns once per key that no reader asked for.
    void WarnUnknown() const {
        for (const auto& [key, value] : args_)
            if (!used_.contains(key)) Log::Warning(std::string(call_) + ": unknown argument \"" + key + "\" ignored");
    }

private:
    // Marks the key before looking it up, present or not. WarnUnknown relies on this, so every
    // read must go through here.
    const TweenArg* Take(const char* key) {
        used_[key] = true;
        auto it = args_.find(key);
        return it == args_.end() ? nullptr : &it->second;
    }
    std::nullopt_t WrongKind(const char* key, const char* expected) {
        Log::Warning(std::string(call_) + ": argument \"" + key + "\" should be " + expected + "; ignored");
        return std::nullopt;
    }

    const char* call_;
    // Held by reference: the map must outlive the reader.
    const TweenArgMap& args_;
    std::map<std::string, bool> used_;
};

struct Common {
    float time = TweenArgs::kDefaultTime;
    float delay = 0;
    EaseType ease = TweenArgs::kDefaultEase;
    bool realTime = false;
    std::function<void()> onComplete;
};

Common ReadCommon(ArgReader& r) {
    Common c;
    if (auto t = r.Float("time")) c.time = *t;
    if (auto d = r.Float("delay")) c.delay = *d;
    if (auto e = r.EaseArg("easetype")) c.ease = *e;
    if (auto b = r.Bool("ignoretimescale")) c.realTime = *b;
    c.onComplete = r.Callback<std::function<void()>>("oncomplete");
    return c;
}

// Setting the delay after the start still works, because a new tween does not begin until a later
// Tick; a negative delay becomes 0 in SetDelay.
TweenRef Finish(TweenRef tween, Common& c) {
    tween.SetDelay(c.delay).SetIgnoreTimeScale(c.realTime);
    if (c.onComplete) tween.SetOnComplete(std::move(c.onComplete));
    return tween;
}

}  // namespace

TweenRef TweenArgs::MoveTo(GameObject* target, const TweenArgMap& args) {
    ArgReader r("MoveTo", args);
    auto position = r.Vector("position");
    std::optional<float> axis[3] = {r.Float("x"), r.Float("y"), r.Float("z")};
    bool local = r.Bool("islocal").value_or(false);
    Common c = ReadCommon(r);
    r.WarnUnknown();

    TweenManager* m = TweenManager::Current();
    if (!m) {
        Log::Warning("MoveTo without an engine; ignored");
        return {};
    }
    if (!target) {
        Log::Warning("MoveTo on a missing object ignored");
        return {};
    }
    // For example, position {1, 2, 3} with x 5 gives axes 7 and target {5, 2, 3}; z 4 alone gives
    // axes 4 (bit 2), and then only the z part is applied.
    uint8_t axes = position ? 7 : 0;
    Vector3 to = position.value_or(Vector3{});
    for (int i = 0; i < 3; ++i)
        if (axis[i]) {
            to[i] = *axis[i];
            axes |= static_cast<uint8_t>(1u << i);
        }
    if (axes == 0) {
        Log::Warning("MoveTo on \"" + target->Path() + "\" has no \"position\", \"x\", \"y\" or \"z\"; ignored");
        return {};
    }
    return Finish(m->StartAxes(target, local, axes, to, c.time, c.ease), c);
}

TweenRef TweenArgs::ValueTo(GameObject* target, const TweenArgMap& args) {
    ArgReader r("ValueTo", args);
    float from = r.Float("from").value_or(0.0f);
    float to = r.Float("to").value_or(0.0f);
    auto onUpdate = r.Callback<std::function<void(float)>>("onupdate");
    Common c = ReadCommon(r);
    r.WarnUnknown();

    TweenManager* m = TweenManager::Current();
    if (!m) {
        Log::Warning("ValueTo without an engine; ignored");
        return {};
    }
    // A null target is not refused here: a value tween may run bound to nothing.
    return Finish(m->StartValue(target, from, to, c.time, c.ease, std::move(onUpdate)), c);
}

void TweenArgs::Stop(GameObject* target) {
    if (TweenManager* m = TweenManager::Current()) m->CancelAll(target);
}

}  // namespace lip
