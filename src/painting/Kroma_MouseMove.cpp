/*
 * While the key condition holds, the axes push a target point along the object's own forward and
 * right directions. The object eases after that point in world space each frame.
 */
#include "painting/Kroma_MouseMove.h"

#include "painting/Kroma_Helper.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"

namespace lip {

LIP_REGISTER_COMPONENT(Kroma_MouseMove)

void Kroma_MouseMove::Start() { targetPosition = transform()->position(); }

void Kroma_MouseMove::Update() {
    Transform* t = transform();
    const float dt = Time::deltaTime();
    if (KromaHeldOrNone(Requires)) {
        // Scaling by dt makes Speed units per second, whatever the frame rate.
        targetPosition += t->forward() * (Input::GetAxis("Vertical") * Speed * dt);
        targetPosition += t->right() * (Input::GetAxis("Horizontal") * Speed * dt);
    }
    t->SetPosition(Kroma_Helper::Dampen3(t->position(), targetPosition, Acceleration, dt, 0.1f));
}

}  // namespace lip
