/*
 * Turns a centre and edge lengths into a Bullet box; the setters store the value and report the
 * change, and BuildShape later makes the shape from it.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/physics/PhysicsShapes.h"

namespace lip {

using namespace physics_detail;

LIP_REGISTER_COMPONENT(BoxCollider)

void BoxCollider::Describe(Fields<BoxCollider>& f) {
    f.About("A box-shaped collider.")
        .Property("center", &BoxCollider::center, &BoxCollider::SetCenter, "the box's centre, local to the object")
        .Property("size", &BoxCollider::size, &BoxCollider::SetSize, "the box's edge lengths, local to the object");
}

void BoxCollider::SetCenter(Vector3 c) {
    center_ = c;
    ShapeChanged();
}

void BoxCollider::SetSize(Vector3 s) {
    size_ = s;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(Vector3 scale, std::string& problem) {
    const Vector3 s = Abs(size_);
    // Must come before the zero test, as NaN compares false with everything and would pass it.
    if (!Finite(size_) || !Finite(center_)) {
        problem = "size " + Text(size_) + " or center " + Text(center_) + " is not finite";
        return nullptr;
    }
    if (s.x <= 0 || s.y <= 0 || s.z <= 0) {
        problem = "size " + Text(size_) + " has a zero axis";
        return nullptr;
    }
    // Bullet takes half extents: an edge of 2 at scale 3 gives 3. Abs above makes an edge of -2
    // count as 2.
    const Vector3 half = Vector3::Scale(s, scale) * 0.5f;
    if (half.x < kTinySize || half.y < kTinySize || half.z < kTinySize) return nullptr;
    return std::make_unique<btBoxShape>(ToBt(half));
}

}  // namespace lip
