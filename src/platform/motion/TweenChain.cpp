/*
 * Starts tweens on the current manager and hands back the TweenRef for further chaining.
 * Whole-vector calls go through Start, single-axis ones through StartAxis, and both begin with
 * kDefaultEase, which a chained SetEase can still replace before the first tick. Without a manager
 * the start calls log a warning and return a dead handle, while Cancel does nothing and IsTweening
 * answers false, both without a warning.
 */
#include "platform/motion/TweenChain.h"

#include "platform/core/Log.h"
#include "platform/motion/TweenManager.h"

namespace lip {

namespace {
TweenManager* Manager() {
    TweenManager* m = TweenManager::Current();
    if (!m) Log::Warning("tween started without an engine; ignored");
    return m;
}

// A null target is left to the manager, which warns and returns a dead handle.
TweenRef Start(GameObject* target, TweenKind kind, Vector3 to, float time) {
    TweenManager* m = Manager();
    return m ? m->Start(target, kind, to, time, TweenChain::kDefaultEase) : TweenRef{};
}

TweenRef StartAxis(GameObject* target, int axis, float to, float time) {
    TweenManager* m = Manager();
    if (!m) return {};
    // Only the chosen component is filled in; the single-bit mask keeps the others from reaching
    // the object. For z, axis 2 gives mask 4.
    Vector3 v;
    v[axis] = to;
    return m->StartAxes(target, true, static_cast<uint8_t>(1u << axis), v, time, TweenChain::kDefaultEase);
}
}  // namespace

TweenRef TweenChain::Move(GameObject* target, Vector3 p, float time) { return Start(target, TweenKind::Move, p, time); }
TweenRef TweenChain::MoveLocal(GameObject* target, Vector3 p, float time) {
    return Start(target, TweenKind::MoveLocal, p, time);
}
TweenRef TweenChain::MoveLocalX(GameObject* target, float x, float time) { return StartAxis(target, 0, x, time); }
TweenRef TweenChain::MoveLocalY(GameObject* target, float y, float time) { return StartAxis(target, 1, y, time); }
TweenRef TweenChain::MoveLocalZ(GameObject* target, float z, float time) { return StartAxis(target, 2, z, time); }
TweenRef TweenChain::Rotate(GameObject* target, Vector3 e, float time) { return Start(target, TweenKind::Rotate, e, time); }
TweenRef TweenChain::RotateLocal(GameObject* target, Vector3 e, float time) {
    return Start(target, TweenKind::RotateLocal, e, time);
}
TweenRef TweenChain::Scale(GameObject* target, Vector3 s, float time) { return Start(target, TweenKind::Scale, s, time); }

TweenRef TweenChain::Value(GameObject* target, float from, float to, float time, std::function<void(float)> onUpdate) {
    TweenManager* m = Manager();
    return m ? m->StartValue(target, from, to, time, kDefaultEase, std::move(onUpdate)) : TweenRef{};
}

// A null target cancels nothing, not even unbound value tweens.
void TweenChain::Cancel(GameObject* target) {
    if (TweenManager* m = TweenManager::Current()) m->CancelAll(target);
}

bool TweenChain::IsTweening(const GameObject* target) {
    TweenManager* m = TweenManager::Current();
    return m && m->IsTweening(target);
}

}  // namespace lip
