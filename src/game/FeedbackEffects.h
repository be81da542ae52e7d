#pragma once
// The game's answer to its events: a short particle burst or tween for each, beside the sound the event already
// plays. Bursts come from pools of particle systems laid out in the level scene under this component's object;
// the tweens need no pool, so they work in any scene. Nothing here touches colliders, the money tally or the
// game's random sequence: a run plays out the same with or without its effects.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/motion/ParticleSystem.h"

namespace lip {

class Player;

struct FeedbackPool {
    std::string name;
    std::vector<Ref<ParticleSystem>> systems;
    bool playAll = false;  // every system fires at once (confetti in several colours) instead of one free one
    static void Describe(RecordFields<FeedbackPool>& f) {
        f.Field("name", &FeedbackPool::name).Field("systems", &FeedbackPool::systems).Field("playAll", &FeedbackPool::playAll);
    }
};

class FeedbackEffects : public Component {
    LIP_COMPONENT(FeedbackEffects, Component)
public:
    static FeedbackEffects* instance;

    static constexpr float kPopScale = 1.35f;
    static constexpr float kPopTime = 0.25f;
    static constexpr float kKnockDistance = 0.7f;
    static constexpr float kKnockTime = 0.35f;
    static constexpr int kKnockCount = 3;
    static constexpr float kShakeTime = 0.4f;
    static constexpr float kShakeAmplitude = 0.22f;

    std::vector<FeedbackPool> pools;
    // Confetti falls this far in front of the camera.
    float confettiDistance = 6;

    void Awake() override;
    void OnDestroy() override;

    const FeedbackPool* FindPool(const std::string& name) const;

    // Fires the named burst at a world position, in the given colour when its alpha is above 0. Returns the
    // system that fired (the first of a playAll pool), or null when the pool is missing or all of it is busy.
    static ParticleSystem* Burst(const std::string& pool, Vector3 at, Color colour = Color{0, 0, 0, 0});

    // Each event's effect.
    static void Collected(GameObject* lipstick, GameObject* moneyTag);
    static void Recoloured(GameObject* lipstick, Color colour);
    static void Grabbed(GameObject* lipstick);
    static void Burned(GameObject* lipstick);
    static void Sold(GameObject* lipstick);
    // The front of the line that is left jolts back and eases into place again.
    static void LostAtObstacle(Player* player);
    static void Death(GameObject* camera);
    static void LevelEnd(GameObject* camera);

    // A scale that jumps up and springs back to rest; ignored while the target is already tweening.
    static void Pop(GameObject* target, float peak = kPopScale, float time = kPopTime);
    // Shakes the camera about where it stands, then leaves it exactly where it would have been.
    static void Shake(GameObject* camera, float amplitude = kShakeAmplitude, float time = kShakeTime);

    static void Describe(Fields<FeedbackEffects>& f) {
        f.Field("pools", &FeedbackEffects::pools).Field("confettiDistance", &FeedbackEffects::confettiDistance);
    }
};

}  // namespace lip
