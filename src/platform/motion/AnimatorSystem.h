#pragma once
// Advances every enabled animator on an active object once per frame, in the engine's animate phase. Animators
// join in OnEnable and leave in OnDisable. Like the tween manager, it attaches itself to the current engine when
// first needed and starts empty under a new engine.
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace lip {

class Animator;

class AnimatorSystem final : public EngineSystem {
public:
    AnimatorSystem() = default;
    ~AnimatorSystem() override;
    AnimatorSystem(const AnimatorSystem&) = delete;
    AnimatorSystem& operator=(const AnimatorSystem&) = delete;

    static AnimatorSystem* Current();

    void Add(Animator* a);
    void Remove(Animator* a);
    size_t count() const { return animators_.size(); }

    void OnAnimate() override;
    void Tick(float deltaTime, float unscaledDeltaTime);

private:
    void Attach(Engine* engine);

    struct Entry {
        Animator* animator;
        Handle handle;  // checked before every use: the pointer is only trusted while this resolves to it
    };
    std::vector<Entry> animators_;
    std::vector<Entry> snapshot_;
    Engine* engine_ = nullptr;
    int64_t engineFrame_ = 0;
};

}  // namespace lip
