/*
 * Each frame the mouse axes move a pair of target angles, and the current angles ease after them
 * before being written as the local rotation.
 */
#include "painting/Kroma_MouseLook.h"

#include "painting/Kroma_Helper.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"

namespace lip {

LIP_REGISTER_COMPONENT(Kroma_MouseLook)

void Kroma_MouseLook::Awake() {
    // Starting on the targets leaves nothing to ease, so the object does not swing round when the
    // scene begins.
    currentPitch = TargetPitch;
    currentYaw = TargetYaw;
}

void Kroma_MouseLook::Update() {
    const float dt = Time::deltaTime();
    TargetPitch = MathUtil::Clamp(TargetPitch, -89.9f, 89.9f);
    if (KromaHeldOrNone(Requires)) {
        TargetPitch -= Input::GetAxis("Mouse Y") * Sensitivity;
        TargetYaw += Input::GetAxis("Mouse X") * Sensitivity;
    }
    currentPitch = Kroma_Helper::Dampen(currentPitch, TargetPitch, Acceleration, dt, 0.0f);
    currentYaw = Kroma_Helper::Dampen(currentYaw, TargetYaw, Acceleration, dt, 0.0f);
    transform()->SetLocalRotation(Quaternion::Euler(currentPitch, currentYaw, 0.0f));
}

}  // namespace lip
