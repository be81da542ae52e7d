#pragma once
// A body for an object with colliders. It marks its colliders (on its object and below) as a moving body, which
// is what makes solid contacts raise collision events. A body that is not kinematic moves by its velocity each
// physics step, falling with Physics::gravity when it uses gravity; there is no contact response, which is
// enough for thrown things. Kinematic bodies are moved by code.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"

namespace lip {

class Rigidbody final : public Component {
    LIP_COMPONENT(Rigidbody, Component)
public:
    bool isKinematic = false;
    bool useGravity = true;
    Vector3 velocity;  // world units per second

    ~Rigidbody() override;

    static void Describe(Fields<Rigidbody>& f);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    int physicsSlot_ = -1;
};

}  // namespace lip
