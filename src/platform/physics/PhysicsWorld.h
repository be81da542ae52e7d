#pragma once
// The collision world behind colliders: a Bullet collision world (dynamic AABB tree broadphase) kept in step
// with the scene once per frame, in the engine's physics phase.
//
// A step, in order:
//   1. bodies that are not kinematic move by their velocity (plus gravity when they use it);
//   2. moving colliders read their transforms; static ones were read when they entered the world;
//   3. Bullet finds the touching pairs;
//   4. the pairs are compared with the last step's, and the events this gives are raised, after the step.
//
// Which pairs give events:
//   - a trigger with any collider: OnTriggerEnter once when they start to touch, OnTriggerExit when they part;
//   - two solid colliders of which at least one has a Rigidbody (on its object or a parent): OnCollisionEnter,
//     then every step OnCollisionStay while they touch, and OnCollisionExit when they part;
//   - two static colliders never meet, and mesh colliders do not meet each other.
// Events go to every component on each collider's object (disabled ones too: disabling stops a component's
// frame updates, not its contacts), and to the components of the body's object when the body sits on a parent.
// A collider leaves the world at once when it is disabled, its object deactivated or marked for destruction:
// its pending events are dropped, no exit is raised for it, and when it comes back its contacts start anew.
// A step with no elapsed game time (time scale 0) does nothing.
//
// The world is made when the first collider or body appears and freed when the last one leaves (at the latest while
// the engine shuts its scenes down). The engine's physics service (PhysicsSystem) holds it and steps it in the
// physics phase.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsTypes.h"

class btCollisionWorld;

namespace lip {

class Collider;
class Rigidbody;

class PhysicsSystem;

class PhysicsWorld final {
public:
    // The current engine's live world, or null when no collider or body exists.
    static PhysicsWorld* Current();

    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One step by hand, for benchmarks; the engine steps the world in its physics phase.
    void Step(float deltaTime);
    void SyncTransforms();

    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, bool hitTriggers,
                 RaycastHit& hit, const Collider* only = nullptr);
    std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                       bool hitTriggers);

    int colliderCount() const;
    // Pairs touching after the last step.
    int touchingPairCount() const;
    btCollisionWorld* collisionWorld();

private:
    friend class Collider;
    friend class Rigidbody;
    friend class PhysicsSystem;
    struct Impl;
    explicit PhysicsWorld(PhysicsSystem& owner);

    static PhysicsWorld& Acquire();
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddBody(Rigidbody* b);
    void RemoveBody(Rigidbody* b);
    void ColliderChanged(Collider* c);  // shape, static flag or trigger flag changed
    bool ColliderBounds(const Collider* c, Vector3& mn, Vector3& mx) const;
    void ReleaseIfUnused();

    PhysicsSystem& owner_;
    std::unique_ptr<Impl> impl_;
    bool stepping_ = false;
};

// The engine's physics service: the holder of its collision world.
class PhysicsSystem final : public EngineSystem {
public:
    static constexpr ServiceSlot kServiceSlot = ServiceSlot::Physics;

    PhysicsSystem() = default;  // where no engine runs
    explicit PhysicsSystem(Engine&) {}
    ~PhysicsSystem() override;

    // The current engine's, or a detached one where no engine runs.
    static PhysicsSystem& Current();

    PhysicsWorld* world() const { return world_.get(); }
    void OnPhysics(float deltaTime) override;

private:
    friend class PhysicsWorld;
    PhysicsWorld& Acquire();
    void Release();

    std::unique_ptr<PhysicsWorld> world_;
};

}  // namespace lip
