/*
 * Connects a collider component to the physics world: enabling registers it, disabling or
 * destroying it takes it out, and shape changes are passed on while it holds a slot. Queries go to
 * the current world and have a plain fallback when there is none.
 */
#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace lip {

LIP_REGISTER_COMPONENT(Collider)

void Collider::Describe(Fields<Collider>& f) {
    f.Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger,
               "reports overlaps without blocking; end markers and pick-ups are triggers")
        .Property("isStatic", &Collider::isStatic, &Collider::SetIsStatic, "never moves (scenery, markers)");
}

Collider::~Collider() {
    if (auto* w = PhysicsWorld::Current()) w->RemoveCollider(this);
}

void Collider::OnEnable() { PhysicsWorld::Acquire().AddCollider(this); }

void Collider::OnDisable() {
    if (auto* w = PhysicsWorld::Current()) w->RemoveCollider(this);
}

void Collider::SetIsTrigger(bool on) { isTrigger_ = on; }

void Collider::SetIsStatic(bool on) {
    // Setting the same value again costs no rebuild.
    if (on == isStatic_) return;
    isStatic_ = on;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    // Set even outside the world, so that a change made while disabled is not lost.
    shapeDirty_ = true;
    if (physicsSlot_ >= 0)
        if (auto* w = PhysicsWorld::Current()) w->ColliderChanged(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    GameObject* go = gameObject();
    return go ? go->GetComponentInParent<Rigidbody>() : nullptr;
}

bool Collider::inWorld() const {
    Vector3 mn, mx;
    auto* w = PhysicsWorld::Current();
    // A slot alone is not enough: the world must also have bounds for this collider.
    return w && physicsSlot_ >= 0 && w->ColliderBounds(this, mn, mx);
}

Bounds Collider::bounds() const {
    Vector3 mn, mx;
    auto* w = PhysicsWorld::Current();
    if (w && physicsSlot_ >= 0 && w->ColliderBounds(this, mn, mx)) return Bounds::FromMinMax(mn, mx);
    return Bounds(transform() ? transform()->position() : Vector3{}, {});
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    auto* w = PhysicsWorld::Current();
    if (!w || physicsSlot_ < 0) return false;
    // Brings moved transforms into the world first, or the ray would meet the collider's old pose.
    if (Physics::autoSyncTransforms) w->SyncTransforms();
    // The last argument limits the cast to this collider.
    return w->Raycast(ray.origin, ray.direction, maxDistance, Physics::AllLayers, true, hit, this);
}

}  // namespace lip
