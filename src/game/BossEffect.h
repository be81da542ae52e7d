#pragma once
// An effect that drifts forward and off to one side, then switches its object off once it is far enough away.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"

namespace lip {

class BossEffect : public Component {
    LIP_COMPONENT(BossEffect, Component)
public:
    // The distance from its start at which the effect is done.
    static constexpr float kMaxTravel = 15.0f;

    float randomX = 0.0f;  // drawn at start
    float forwardSpeed = 3.0f;

    void Start() override;
    void Update() override;

    static void Describe(Fields<BossEffect>& f) {
        f.Field("randomX", &BossEffect::randomX).Field("forwardSpeed", &BossEffect::forwardSpeed);
    }

private:
    Vector3 startPos;
};

}  // namespace lip
