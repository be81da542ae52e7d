#include "platform/motion/AnimatorSystem.h"

#include <algorithm>

#include "platform/motion/Animator.h"

namespace lip {

AnimatorSystem::~AnimatorSystem() {
    if (engine_ && Engine::Current() == engine_) engine_->RemoveSystem(this);
}

AnimatorSystem* AnimatorSystem::Current() {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    static AnimatorSystem system;
    system.Attach(engine);
    return &system;
}

void AnimatorSystem::Attach(Engine* engine) {
    const int64_t frame = engine->clock().frameCount();
    if (engine != engine_ || frame < engineFrame_) {
        animators_.clear();
        engine_ = engine;
    }
    engineFrame_ = frame;
    engine->AddSystem(this);
}

void AnimatorSystem::Add(Animator* a) {
    for (const Entry& e : animators_)
        if (e.animator == a) return;
    animators_.push_back({a, a->GetHandle()});
}

void AnimatorSystem::Remove(Animator* a) {
    std::erase_if(animators_, [a](const Entry& e) { return e.animator == a; });
}

void AnimatorSystem::OnAnimate() {
    Engine* engine = Engine::Current();
    if (!engine) return;
    Attach(engine);
    Tick(engine->clock().deltaTime(), engine->clock().unscaledDeltaTime());
}

void AnimatorSystem::Tick(float deltaTime, float unscaledDeltaTime) {
    // Events may enable, disable or destroy animators: walk a snapshot and re-check each entry.
    snapshot_ = animators_;
    for (const Entry& e : snapshot_) {
        if (ObjectRegistry::Resolve(e.handle) != e.animator) continue;
        Animator* a = e.animator;
        if (a->IsDestroyPending() || !a->isActiveAndEnabled()) continue;
        a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaledDeltaTime : deltaTime);
    }
}

}  // namespace lip
