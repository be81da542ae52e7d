/*
 * Keeps the body listed in the physics world while it is enabled, and takes it out on disable or
 * destruction.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/physics/PhysicsWorld.h"

namespace lip {

LIP_REGISTER_COMPONENT(Rigidbody)

void Rigidbody::Describe(Fields<Rigidbody>& f) {
    f.Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("velocity", &Rigidbody::velocity);
}

Rigidbody::~Rigidbody() {
    // Current() is looked up rather than Acquire(), so teardown does not create a world.
    if (auto* w = PhysicsWorld::Current()) w->RemoveBody(this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Acquire().AddBody(this); }

void Rigidbody::OnDisable() {
    if (auto* w = PhysicsWorld::Current()) w->RemoveBody(this);
}

}  // namespace lip
