/*
 * Stores tweens in reusable slots and advances them once per Tick. Add fills a slot; Tick waits
 * out the delay, has Capture read the start values, then evaluates the ease and lets Apply write
 * to the transform and call the update callback; at the end it runs the completion callback.
 * Callbacks can re-enter the manager, so while ticking_ is set Kill only marks a slot and Add
 * flags new tweens as fresh, and Tick settles both lists when the pass ends. slots_ may reallocate
 * during a callback, so a TweenState reference must not be used after one.
 */
#include "platform/motion/TweenManager.h"

#include <exception>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace lip {

namespace {
template <class Fn, class... Args>
void Guarded(const char* what, const Fn& fn, Args... args) {
    // A callback that follows a dead reference costs that callback, not the frame.
    try {
        fn(args...);
    } catch (const std::exception& e) {
        Log::Error(std::string("tween ") + what + " callback failed: " + e.what());
    }
}

float LerpF(float a, float b, float t) { return a + (b - a) * t; }

// Only the tweened axes change; the others stay free for whatever else moves the object meanwhile.
Vector3 MixAxes(Vector3 current, const TweenState& s, float e) {
    for (int i = 0; i < 3; ++i)
        if (s.axes & (1u << i)) current[i] = LerpF(s.from[i], s.to[i], e);
    return current;
}
}  // namespace

namespace {
const ProvideService<TweenManager> kTweenService{ServiceSlot::Tweens};
}  // namespace

TweenManager* TweenManager::Current() {
    Engine* engine = Engine::Current();
    return engine ? engine->service<TweenManager>() : nullptr;
}

TweenRef TweenManager::Start(GameObject* target, TweenKind kind, Vector3 to, float duration, EaseType ease) {
    TweenState s;
    s.kind = kind;
    s.to = to;
    s.duration = duration;
    s.ease = ease;
    return Add(target, std::move(s));
}

TweenRef TweenManager::StartAxes(GameObject* target, bool local, uint8_t axes, Vector3 to, float duration,
                                 EaseType ease) {
    TweenState s;
    s.kind = local ? TweenKind::MoveLocal : TweenKind::Move;
    s.axes = axes & 7;
    s.to = to;
    s.duration = duration;
    s.ease = ease;
    return Add(target, std::move(s));
}

TweenRef TweenManager::StartValue(GameObject* target, float from, float to, float duration, EaseType ease,
                                  std::function<void(float)> onUpdate) {
    TweenState s;
    s.kind = TweenKind::Value;
    s.from = {from, 0, 0};
    s.hasFrom = true;
    s.to = {to, 0, 0};
    s.duration = duration;
    s.ease = ease;
    // The callback goes in after Add, since it lives in extras_ at an index that Add chooses.
    TweenRef r = Add(target, std::move(s));
    if (TweenState* live = Find(r.slot_, r.id_); live && onUpdate) {
        live->hasUpdate = true;
        extras_[r.slot_].onUpdate = std::move(onUpdate);
    }
    return r;
}

TweenRef TweenManager::Add(GameObject* target, TweenState s) {
    if (!target && s.kind != TweenKind::Value) {
        Log::Warning("tween on a missing object ignored");
        return {};
    }
    if (!(s.duration >= 0)) {  // also catches NaN
        Log::Warning("tween duration " + std::to_string(s.duration) + " is negative; it ends at once");
        s.duration = 0;
    }
    if (target) {
        s.target = target->GetHandle();
        s.transform = target->transform();
        s.transformHandle = s.transform->GetHandle();
    }
    s.id = nextId_++;
    // A reused slot can lie ahead of the running pass, so without this flag the tween could be
    // ticked in the frame that created it. Slots appended at the end are already beyond the count
    // that Tick fixed.
    s.fresh = ticking_;
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        slots_[slot] = std::move(s);
        extras_[slot] = TweenExtra{};
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back(std::move(s));
        extras_.emplace_back();
    }
    if (ticking_) freshSlots_.push_back(slot);
    ++live_;
    return TweenRef(slot, slots_[slot].id);
}

// Matching the id as well as the slot exposes a reused slot: if id 7 was freed and id 12 took its
// place, a handle with 7 finds nothing. The pointer holds only until slots_ next grows.
TweenState* TweenManager::Find(uint32_t slot, uint64_t id) {
    if (id == 0 || slot >= slots_.size()) return nullptr;
    TweenState& s = slots_[slot];
    return s.id == id && !s.cancelled ? &s : nullptr;
}

// Resets both halves, which also destroys the callbacks and whatever they captured, so it must not
// run while one of them is executing.
void TweenManager::Free(uint32_t slot) {
    TweenState& s = slots_[slot];
    if (s.id == 0) return;
    s = TweenState{};
    extras_[slot] = TweenExtra{};
    freeSlots_.push_back(slot);
    --live_;
}

// A bare id carries no slot, hence the search; 0 is refused because it marks free slots.
void TweenManager::Cancel(uint64_t id) {
    if (id == 0) return;
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].id == id) {
            Kill(i);
            return;
        }
}

void TweenManager::Kill(uint32_t slot) {
    TweenState& s = slots_[slot];
    // Skipping marked slots keeps a slot from being queued in toFree_ twice.
    if (s.id == 0 || s.cancelled) return;
    if (ticking_) {
        // The tween's own callback may be running; free it after the pass.
        s.cancelled = true;
        toFree_.push_back(slot);
    } else {
        Free(slot);
    }
}

void TweenManager::CancelAll(const GameObject* target) {
    if (!target) return;
    const Handle h = target->GetHandle();
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].id != 0 && slots_[i].target == h) Kill(i);
}

void TweenManager::CancelAll() {
    for (uint32_t i = 0; i < slots_.size(); ++i) Kill(i);
}

// Counts tweens still waiting out their delay, but not those cancelled earlier in the running
// pass.
bool TweenManager::IsTweening(const GameObject* target) const {
    if (!target) return false;
    const Handle h = target->GetHandle();
    for (const TweenState& s : slots_)
        if (s.id != 0 && !s.cancelled && s.target == h) return true;
    return false;
}

void TweenManager::OnAnimate() {
    if (engine_) Tick(engine_->clock().deltaTime(), engine_->clock().unscaledDeltaTime());
}

// Runs once per tween, when its delay is over. Rotations get both Euler angles and quaternions, so
// either path in Apply has its start and end ready even if SetShortest is called midway.
void TweenManager::Capture(TweenState& s, TweenExtra& x) {
    const bool rotation = s.kind == TweenKind::Rotate || s.kind == TweenKind::RotateLocal;
    if (!s.hasFrom && s.transform) {
        Transform* t = s.transform;
        switch (s.kind) {
            case TweenKind::Move: s.from = t->position(); break;
            case TweenKind::MoveLocal: s.from = t->localPosition(); break;
            case TweenKind::Rotate: s.from = t->eulerAngles(); x.qFrom = t->rotation(); break;
            case TweenKind::RotateLocal: s.from = t->localEulerAngles(); x.qFrom = t->localRotation(); break;
            case TweenKind::Scale: s.from = t->localScale(); break;
            case TweenKind::Value: break;
        }
    } else if (rotation) {
        x.qFrom = Quaternion::Euler(s.from);
    }
    if (rotation) x.qTo = Quaternion::Euler(s.to);
}

// Blends are unclamped, so an e outside 0 to 1 carries past either end. A value tween from 10 to
// 20 reports 12.5 at e = 0.25; the other kinds report e itself.
void TweenManager::Apply(uint32_t slot, float e) {
    TweenState& s = slots_[slot];
    Transform* t = s.transform;
    float progress = e;
    switch (s.kind) {
        case TweenKind::Move:
            if (s.axes == 7) t->SetPosition(Vector3::LerpUnclamped(s.from, s.to, e));
            else t->SetPosition(MixAxes(t->position(), s, e));
            break;
        case TweenKind::MoveLocal:
            if (s.axes == 7) t->SetLocalPosition(Vector3::LerpUnclamped(s.from, s.to, e));
            else t->SetLocalPosition(MixAxes(t->localPosition(), s, e));
            break;
        case TweenKind::Rotate:
            if (s.shortest) t->SetRotation(Quaternion::SlerpUnclamped(extras_[slot].qFrom, extras_[slot].qTo, e));
            else t->SetEulerAngles(Vector3::LerpUnclamped(s.from, s.to, e));
            break;
        case TweenKind::RotateLocal:
            if (s.shortest) t->SetLocalRotation(Quaternion::SlerpUnclamped(extras_[slot].qFrom, extras_[slot].qTo, e));
            else t->SetLocalEulerAngles(Vector3::LerpUnclamped(s.from, s.to, e));
            break;
        case TweenKind::Scale: t->SetLocalScale(Vector3::LerpUnclamped(s.from, s.to, e)); break;
        case TweenKind::Value: progress = LerpF(s.from.x, s.to.x, e); break;  // value tweens report the value
    }
    // Last: the callback may add tweens, which moves slots_ (but not extras_).
    if (s.hasUpdate) Guarded("update", extras_[slot].onUpdate, progress);
}

void TweenManager::Tick(float deltaTime, float unscaledDeltaTime) {
    ticking_ = true;
    const size_t count = slots_.size();
    for (size_t i = 0; i < count; ++i) {
        const auto slot = static_cast<uint32_t>(i);
        TweenState& s = slots_[i];
        if (s.id == 0 || s.cancelled || s.fresh) continue;
        // Only a hint to load a transform needed four slots later; prefetching a null pointer does
        // not fault.
        if (i + 4 < count) __builtin_prefetch(slots_[i + 4].transform);

        // The handle must be resolved before IsDestroyPending follows the pointer, which dangles
        // once the transform is gone.
        if (s.transform) {
            // The transform dies with its object; a dead or dying target ends the tween without a word.
            if (ObjectRegistry::Resolve(s.transformHandle) != s.transform || s.transform->IsDestroyPending()) {
                Kill(slot);
                continue;
            }
        } else if (!s.target.IsNull()) {
            Kill(slot);
            continue;
        }

        float dt = s.realTime ? unscaledDeltaTime : deltaTime;
        if (!s.started) {
            // With a delay of 0.1 and frames of 0.04, the third frame leaves -0.02, so the tween
            // starts 0.02 in. With no delay the whole frame counts.
            s.delay -= dt;
            if (s.delay > 0) continue;
            dt = -s.delay;  // the part of the frame after the delay ran out
            s.delay = 0;
            Capture(s, extras_[slot]);
            s.started = true;
        }
        s.elapsed += dt;
        // A zero duration gives t = 1 at once, which also avoids dividing by zero.
        const float t = s.duration > 0 ? s.elapsed / s.duration : 1.0f;
        Apply(slot, Ease::Evaluate(s.ease, t));
        // slots_ may have moved during Apply's callback: index again.
        if (t >= 1.0f && !slots_[i].cancelled) {
            // Not reached when the tween's own update callback cancelled it, so no completion
            // follows a cancel.
            auto done = std::move(extras_[slot].onComplete);
            Kill(slot);  // dead before the callback, so it cannot run twice
            if (done) Guarded("completion", done);
        }
    }
    // Cleared first, so that a Kill set off by destroying a callback frees directly instead of
    // appending to toFree_ during the loop. A tween both created and cancelled in this pass is in
    // both lists; clearing fresh on its freed slot changes nothing.
    ticking_ = false;
    for (uint32_t slot : toFree_) Free(slot);
    toFree_.clear();
    for (uint32_t slot : freshSlots_) slots_[slot].fresh = false;
    freshSlots_.clear();
}

}  // namespace lip
