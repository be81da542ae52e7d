#pragma once
// Flies its object with the "Horizontal" and "Vertical" axes, easing towards the point they steer to.
#include "painting/Kroma_Input.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class Kroma_MouseMove : public Component {
    LIP_COMPONENT(Kroma_MouseMove, Component)
public:
    KeyCode Requires = KeyCode::None;
    float Speed = 1.0f;
    float Acceleration = 5.0f;
    Vector3 targetPosition;

    void Start() override;
    void Update() override;

    static void Describe(Fields<Kroma_MouseMove>& f) {
        using C = Kroma_MouseMove;
        f.Field("Requires", &C::Requires).Field("Speed", &C::Speed).Field("Acceleration", &C::Acceleration)
            .Field("targetPosition", &C::targetPosition);
    }
};

}  // namespace lip
