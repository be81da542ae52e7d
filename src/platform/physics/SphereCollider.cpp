/*
 * Stores a sphere's center and radius and builds its Bullet shape; both setters report
 * ShapeChanged() so an edit reaches the collider.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/physics/PhysicsShapes.h"

namespace lip {

using namespace physics_detail;

LIP_REGISTER_COMPONENT(SphereCollider)

void SphereCollider::Describe(Fields<SphereCollider>& f) {
    f.Property("center", &SphereCollider::center, &SphereCollider::SetCenter)
        .Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
}

void SphereCollider::SetCenter(Vector3 c) {
    center_ = c;
    ShapeChanged();
}

void SphereCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(Vector3 scale, std::string& problem) {
    // The isfinite test is needed because a NaN radius would pass the `<= 0` check.
    if (!std::isfinite(radius_) || !Finite(center_) || radius_ <= 0) {
        problem = "radius " + Text(radius_) + " is not a positive size, or the center " + Text(center_) +
                  " is not finite";
        return nullptr;
    }
    const float r = radius_ * MaxAxis(scale);
    // Too small to build, but `problem` stays empty: a radius of 0.5 at zero scale is no bad
    // setting.
    if (r < kTinySize) return nullptr;
    return std::make_unique<btSphereShape>(r);
}

}  // namespace lip
