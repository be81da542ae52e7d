#pragma once
// A box, size in the object's local units around `center`. A zero or non-finite size is refused with a warning.
#include "platform/physics/Collider.h"

namespace lip {

class BoxCollider final : public Collider {
    LIP_COMPONENT(BoxCollider, Collider)
public:
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c);
    Vector3 size() const { return size_; }
    void SetSize(Vector3 s);

    static void Describe(Fields<BoxCollider>& f);

protected:
    std::unique_ptr<btCollisionShape> BuildShape(Vector3 scale, std::string& problem) override;
    Vector3 ShapeCenter() const override { return center_; }

private:
    Vector3 center_;
    Vector3 size_{1, 1, 1};
};

}  // namespace lip
