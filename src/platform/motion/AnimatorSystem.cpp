/*
 * Keeps the list of animators to advance and steps each one once per tick. OnAnimate feeds Tick
 * the engine clock's scaled and unscaled frame times, and each animator's updateMode picks between
 * them. Add and Remove change only the main list, so an animator added during a tick waits for the
 * next one.
 */
#include "platform/motion/AnimatorSystem.h"

#include <algorithm>

#include "platform/motion/Animator.h"

namespace lip {

namespace {
const ProvideService<AnimatorSystem> kAnimatorService{ServiceSlot::Animators};
}  // namespace

AnimatorSystem* AnimatorSystem::Current() {
    Engine* engine = Engine::Current();
    return engine ? engine->service<AnimatorSystem>() : nullptr;
}

void AnimatorSystem::Add(Animator* a) {
    for (const Entry& e : animators_)
        if (e.animator == a) return;
    animators_.push_back({a, a->GetHandle()});
}

void AnimatorSystem::Remove(Animator* a) {
    std::erase_if(animators_, [a](const Entry& e) { return e.animator == a; });
}

void AnimatorSystem::OnAnimate() { Tick(engine_.clock().deltaTime(), engine_.clock().unscaledDeltaTime()); }

void AnimatorSystem::Tick(float deltaTime, float unscaledDeltaTime) {
    // Events may enable, disable or destroy animators: walk a snapshot and re-check each entry.
    snapshot_ = animators_;
    for (const Entry& e : snapshot_) {
        // Resolve the handle before touching the pointer: an earlier animator's events may have
        // destroyed this one.
        if (ObjectRegistry::Resolve(e.handle) != e.animator) continue;
        Animator* a = e.animator;
        if (a->IsDestroyPending() || !a->isActiveAndEnabled()) continue;
        a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaledDeltaTime : deltaTime);
    }
}

}  // namespace lip
