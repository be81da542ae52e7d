#pragma once
// Turns its object with the pointer's "Mouse X" and "Mouse Y" axes, easing towards the aimed angles.
#include "painting/Kroma_Input.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class Kroma_MouseLook : public Component {
    LIP_COMPONENT(Kroma_MouseLook, Component)
public:
    KeyCode Requires = KeyCode::Mouse0;
    float Sensitivity = 2.0f;
    float Acceleration = 10.0f;
    float TargetPitch = 0.0f;  // degrees
    float TargetYaw = 0.0f;
    float currentPitch = 0.0f;
    float currentYaw = 0.0f;

    void Awake() override;
    void Update() override;

    static void Describe(Fields<Kroma_MouseLook>& f) {
        using C = Kroma_MouseLook;
        f.Field("Requires", &C::Requires).Field("Sensitivity", &C::Sensitivity)
            .Field("Acceleration", &C::Acceleration).Field("TargetPitch", &C::TargetPitch)
            .Field("TargetYaw", &C::TargetYaw).Field("currentPitch", &C::currentPitch)
            .Field("currentYaw", &C::currentYaw);
    }
};

}  // namespace lip
