#pragma once
// A sphere around `center`. Its world radius is `radius` times the largest axis of the object's scale.
#include "platform/physics/Collider.h"

namespace lip {

class SphereCollider final : public Collider {
    LIP_COMPONENT(SphereCollider, Collider)
public:
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c);
    float radius() const { return radius_; }
    void SetRadius(float r);

    static void Describe(Fields<SphereCollider>& f);

protected:
    std::unique_ptr<btCollisionShape> BuildShape(Vector3 scale, std::string& problem) override;
    Vector3 ShapeCenter() const override { return center_; }

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

}  // namespace lip
