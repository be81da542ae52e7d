#pragma once
// Advances every enabled animator on an active object once per frame, in the engine's animate phase. Animators
// join in OnEnable and leave in OnDisable. Each engine owns one (its animators service).
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace lip {

class Animator;

class AnimatorSystem final : public EngineSystem {
public:
    static constexpr ServiceSlot kServiceSlot = ServiceSlot::Animators;

    explicit AnimatorSystem(Engine& engine) : engine_(engine) {}

    // The current engine's; null where no engine runs.
    static AnimatorSystem* Current();

    void Add(Animator* a);
    void Remove(Animator* a);
    size_t count() const { return animators_.size(); }

    void OnAnimate() override;
    void Tick(float deltaTime, float unscaledDeltaTime);

private:
    struct Entry {
        Animator* animator;
        Handle handle;  // checked before every use: the pointer is only trusted while this resolves to it
    };
    std::vector<Entry> animators_;
    std::vector<Entry> snapshot_;
    Engine& engine_;
};

}  // namespace lip
