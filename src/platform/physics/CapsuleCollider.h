#pragma once
// A capsule around `center` along one local axis (direction 0 = X, 1 = Y, 2 = Z). `height` is the full length,
// caps included; a height below twice the radius gives a sphere. The radius scales with the larger of the two
// other axes of the object's scale, the height with the capsule's own axis.
#include "platform/physics/Collider.h"

namespace lip {

class CapsuleCollider final : public Collider {
    LIP_COMPONENT(CapsuleCollider, Collider)
public:
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c);
    float radius() const { return radius_; }
    void SetRadius(float r);
    float height() const { return height_; }
    void SetHeight(float h);
    int direction() const { return direction_; }
    void SetDirection(int axis);  // 0, 1 or 2; others are refused with a warning

    static void Describe(Fields<CapsuleCollider>& f);

protected:
    std::unique_ptr<btCollisionShape> BuildShape(Vector3 scale, std::string& problem) override;
    Vector3 ShapeCenter() const override { return center_; }

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace lip
