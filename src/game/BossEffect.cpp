/*
 * Fixes the start position and a random sideways goal once, then moves the object each frame until
 * its straight-line distance from the start reaches the limit.
 */
#include "game/BossEffect.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"

namespace lip {

LIP_REGISTER_COMPONENT(BossEffect)

void BossEffect::Start() {
    startPos = transform()->position();
    randomX = Random::Range(-1.5f, 1.5f);
}

void BossEffect::Update() {
    Transform* t = transform();
    t->Translate(Vector3::Forward() * (Time::deltaTime() * forwardSpeed), Space::Self);
    Vector3 p = t->position();
    // Closes a share of the remaining gap, 4% in a 0.02 s frame; the clamp keeps a long frame from
    // overshooting.
    p.x += (randomX - p.x) * MathUtil::Clamp01(Time::deltaTime() * 2.0f);
    t->SetPosition(p);
    if (Vector3::Distance(p, startPos) >= kMaxTravel) gameObject()->SetActive(false);
}

}  // namespace lip
