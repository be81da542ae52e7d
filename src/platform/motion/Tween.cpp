/*
 * Turns a slot and id pair into access to a live tween. Each setter looks the tween up again in
 * the current manager, writes straight into its stored state and returns the handle for chaining,
 * so no pointer is held between calls. Delay and start value can change only until the tween has
 * started, since they are consumed at that point.
 */
#include "platform/motion/Tween.h"

#include "platform/motion/TweenManager.h"

namespace lip {

TweenState* TweenRef::State() const {
    TweenManager* m = id_ ? TweenManager::Current() : nullptr;
    return m ? m->Find(slot_, id_) : nullptr;
}

// Find must succeed first: the slot may by now belong to another tween, whose callbacks would
// otherwise be handed out.
TweenExtra* TweenRef::Extra() const {
    TweenManager* m = id_ ? TweenManager::Current() : nullptr;
    return m && m->Find(slot_, id_) ? &m->extras_[slot_] : nullptr;
}

bool TweenRef::IsAlive() const { return State() != nullptr; }

void TweenRef::Cancel() const {
    if (!State()) return;
    TweenManager::Current()->Kill(slot_);
}

TweenRef& TweenRef::SetEase(EaseType ease) {
    if (auto* s = State()) s->ease = ease;
    return *this;
}

TweenRef& TweenRef::SetDelay(float seconds) {
    if (auto* s = State(); s && !s->started) s->delay = seconds > 0 ? seconds : 0;
    return *this;
}

TweenRef& TweenRef::SetIgnoreTimeScale(bool realTime) {
    if (auto* s = State()) s->realTime = realTime;
    return *this;
}

TweenRef& TweenRef::SetOnComplete(std::function<void()> fn) {
    if (auto* x = Extra()) x->onComplete = std::move(fn);
    return *this;
}

TweenRef& TweenRef::SetOnUpdate(std::function<void(float)> fn) {
    if (auto* x = Extra()) {
        // An empty function clears the flag, so Apply skips the call.
        State()->hasUpdate = static_cast<bool>(fn);
        x->onUpdate = std::move(fn);
    }
    return *this;
}

TweenRef& TweenRef::SetShortest(bool shortest) {
    if (auto* s = State()) s->shortest = shortest;
    return *this;
}

TweenRef& TweenRef::SetFrom(Vector3 from) {
    if (auto* s = State(); s && !s->started) {
        s->from = from;
        s->hasFrom = true;
    }
    return *this;
}

TweenRef& TweenRef::SetFrom(float from) {
    if (auto* s = State(); s && !s->started) {
        s->from = {from, from, from};  // a one-axis move only reads its own axis
        s->hasFrom = true;
    }
    return *this;
}

}  // namespace lip
