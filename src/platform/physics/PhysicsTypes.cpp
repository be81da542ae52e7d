/*
 * Looks up the objects behind a hit or a contact through its collider reference, giving null when
 * that collider is unset or gone.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/physics/Collider.h"

namespace lip {

GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

GameObject* Collision::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* Collision::transform() const { return collider ? collider->transform() : nullptr; }

}  // namespace lip
