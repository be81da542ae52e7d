/*
 * Turns radius, height and axis into a Bullet capsule. The setters store a value and report the
 * change through ShapeChanged; BuildShape then applies the world scale and picks the Bullet class
 * for the axis.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsShapes.h"

namespace lip {

using namespace physics_detail;

LIP_REGISTER_COMPONENT(CapsuleCollider)

void CapsuleCollider::Describe(Fields<CapsuleCollider>& f) {
    f.Property("center", &CapsuleCollider::center, &CapsuleCollider::SetCenter)
        .Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius)
        .Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight)
        .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection);
}

void CapsuleCollider::SetCenter(Vector3 c) {
    center_ = c;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    height_ = h;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // BuildShape uses direction_ as an index into the scale, so a value outside 0 to 2 must not be
    // stored.
    if (axis < 0 || axis > 2) {
        Log::Warning("CapsuleCollider on \"" + (gameObject() ? gameObject()->Path() : std::string("?")) +
                     "\": direction " + std::to_string(axis) + " is not 0 (X), 1 (Y) or 2 (Z); kept " +
                     std::to_string(direction_));
        return;
    }
    direction_ = axis;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(Vector3 scale, std::string& problem) {
    // A height of 0 is accepted, because the length is raised to twice the radius below.
    if (!std::isfinite(radius_) || !std::isfinite(height_) || !Finite(center_) || radius_ <= 0 || height_ < 0) {
        problem = "radius " + Text(radius_) + " and height " + Text(height_) + " do not make a capsule";
        return nullptr;
    }
    const int a = direction_;
    // The remainder picks the two other axes. For direction 1, scale (2, 3, 1), radius 0.5 and
    // height 2, across is 2, r is 1, length is 6 and the straight part is 4.
    const float across = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
    const float r = radius_ * across;
    // Keeps the straight part from going negative; at 0 the caps meet as a sphere.
    const float length = std::max(height_ * scale[a], 2 * r);
    if (r < kTinySize) return nullptr;
    // Bullet measures the straight part between the caps.
    const float straight = length - 2 * r;
    switch (a) {
        case 0: return std::make_unique<btCapsuleShapeX>(r, straight);
        case 2: return std::make_unique<btCapsuleShapeZ>(r, straight);
        default: return std::make_unique<btCapsuleShape>(r, straight);
    }
}

}  // namespace lip
