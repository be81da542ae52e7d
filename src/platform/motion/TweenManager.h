#pragma once
// Runs every tween once per frame in the engine's animate phase (after LateUpdate). Each engine owns one (its tweens
// service), so an engine's tweens go with it; code reaches the current engine's through Current().
//
// Tweens keep running while their target is inactive (a coin hidden by one tween's completion still lets a
// second tween on it finish). Callbacks may start and cancel tweens: a tween started during the pass gets its
// first tick next frame, a cancelled one is only marked and freed after the pass.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/motion/Tween.h"

namespace lip {

class TweenManager final : public EngineSystem {
public:
    static constexpr ServiceSlot kServiceSlot = ServiceSlot::Tweens;

    // A manager outside any engine advances only by Tick (benchmarks).
    TweenManager() = default;
    explicit TweenManager(Engine& engine) : engine_(&engine) {}
    ~TweenManager() override = default;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The current engine's manager; null when there is no engine.
    static TweenManager* Current();

    // Starts a tween of the target towards `to`. The start value is read from the target when the delay has
    // passed, unless given with SetFrom. A null target gives a dead TweenRef; only value tweens (StartValue) may
    // run unbound.
    TweenRef Start(GameObject* target, TweenKind kind, Vector3 to, float duration, EaseType ease);
    // A move of only some axes (bit 0 x, bit 1 y, bit 2 z) of the world or local position.
    TweenRef StartAxes(GameObject* target, bool local, uint8_t axes, Vector3 to, float duration, EaseType ease);
    TweenRef StartValue(GameObject* target, float from, float to, float duration, EaseType ease,
                        std::function<void(float)> onUpdate);

    void Cancel(uint64_t id);
    // Every tween bound to the object (not to its children). Their completion callbacks do not run.
    void CancelAll(const GameObject* target);
    void CancelAll();
    bool IsTweening(const GameObject* target) const;
    size_t liveCount() const { return live_; }

    // Advances all tweens by the engine clock's frame times.
    void OnAnimate() override;
    // Advances all tweens by explicit scaled and real frame times.
    void Tick(float deltaTime, float unscaledDeltaTime);

private:
    friend class TweenRef;
    TweenState* Find(uint32_t slot, uint64_t id);
    TweenRef Add(GameObject* target, TweenState s);
    void Kill(uint32_t slot);
    void Free(uint32_t slot);
    void Capture(TweenState& s, TweenExtra& x);
    void Apply(uint32_t slot, float eased);

    std::vector<TweenState> slots_;  // hot: walked every frame; may move when callbacks add tweens
    std::deque<TweenExtra> extras_;  // same index; a deque keeps a running callback in place
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> toFree_;
    std::vector<uint32_t> freshSlots_;
    uint64_t nextId_ = 1;
    size_t live_ = 0;
    bool ticking_ = false;
    Engine* engine_ = nullptr;
};

}  // namespace lip
