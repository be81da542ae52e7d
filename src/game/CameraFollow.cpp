/*
 * Moves the rig a fraction of the way to its goal each late update, position first and then
 * angles. The goal is rebuilt every time from the target's position and the public fields, so a
 * change to them shows as a gradual move.
 */
#include "game/CameraFollow.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace lip {

LIP_REGISTER_COMPONENT(CameraFollow)

CameraFollow* CameraFollow::instance = nullptr;

void CameraFollow::Awake() { instance = this; }

void CameraFollow::OnDestroy() {
    // A newer rig may have registered itself already; its pointer must survive this one's end.
    if (instance == this) instance = nullptr;
}

// A target exactly on a threshold counts as middle.
float CameraFollow::LaneX(float x) const {
    if (x > targetX.y) return followPointRight.x;
    if (x < targetX.x) return followPointLeft.x;
    return followPointMiddle.x;
}

void CameraFollow::LateUpdate() {
    if (stopFollow || !target) return;
    Transform* t = transform();
    const Vector3 targetPos = target->transform()->position();
    const Vector3 position = t->position();
    currentPos = {LaneX(targetPos.x), position.y, targetPos.z};
    t->SetPosition(position + (currentPos - position) * MathUtil::Clamp01(Time::deltaTime() * speed));

    // Angles are blended one by one, without wrapping: scenes keep the goals within the range the rig reports.
    const Vector3 goal = reverse ? Vector3{0, 180, 0} : lookRotationValue;
    // Going from 350 to 10 degrees would turn back through 180, not forward through 0.
    const Vector3 angles = t->localEulerAngles();
    t->SetLocalEulerAngles(angles + (goal - angles) * MathUtil::Clamp01(Time::deltaTime() * 2.0f));
}

}  // namespace lip
