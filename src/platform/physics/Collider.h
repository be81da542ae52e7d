#pragma once
// Base of the collider components. A collider takes part in physics while it is enabled on an active object;
// it follows its object's world position, rotation and scale. Mark colliders that never move as static: the
// world then reads their transform only when they enter it, and leaves them out of its per-step refit.
// Changing a static collider's transform afterwards needs it to be disabled and enabled again.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Bounds.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/physics/PhysicsTypes.h"

class btCollisionShape;

namespace lip {

class Rigidbody;

class Collider : public Component {
    LIP_COMPONENT(Collider, Component)
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool on);
    bool isStatic() const { return isStatic_; }
    void SetIsStatic(bool on);

    // The nearest Rigidbody on this object or a parent; null when there is none.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the collider as of the last sync; an empty box at the object when out of the world.
    Bounds bounds() const;
    // True while the collider is in the collision world (enabled, active, and with a usable shape).
    bool inWorld() const;
    // A ray cast against this collider alone, whatever its layer.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    static void Describe(Fields<Collider>& f);

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider() = default;
    // The shape at the given world scale (absolute values), centred on the collider's centre. Returns null and
    // fills `problem` when the settings cannot make one; a degenerate scale returns null with no problem.
    virtual std::unique_ptr<btCollisionShape> BuildShape(Vector3 scale, std::string& problem) = 0;
    // Offset of the shape from the object's origin, in the object's unscaled local space.
    virtual Vector3 ShapeCenter() const { return {}; }
    // Mesh colliders fill in triangle data for ray hits. localPoint is in the shape's unscaled space; the world
    // pose is rotation and the absolute scale.
    virtual void CompleteHit(RaycastHit& /*hit*/, Vector3 /*localPoint*/, int /*triangle*/, Vector3 /*scale*/,
                             Quaternion /*rotation*/, Vector3 /*rayDirection*/) const {}
    // Call after any change that alters the shape; the world rebuilds it before the next query or step.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    bool isStatic_ = false;
    int physicsSlot_ = -1;       // index in the world's table while registered
    uint32_t physicsSerial_ = 0;  // fresh on every registration, so a returning collider meets things anew
    bool shapeDirty_ = true;
    std::string lastProblem_;     // the shape problem last warned about, so it is reported once
};

}  // namespace lip
