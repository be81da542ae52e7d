#pragma once
// What ray casts and contact events hand to game code. Colliders and bodies are held as Refs, so a hit kept
// across frames reads as null once its collider is gone.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace lip {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// Whether a query sees trigger colliders. UseGlobal follows Physics::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point;
    Vector3 normal;  // world space, facing back along the ray
    float distance = 0.0f;
    Ref<Collider> collider;
    // Mesh colliders only: the triangle (index into Mesh::triangles() / 3), its barycentric weights and the
    // texture coordinates they give. Other colliders leave -1, zero weights and (0, 0).
    int triangleIndex = -1;
    Vector3 barycentricCoordinate;
    Vector2 textureCoord;
    Vector2 textureCoord2;

    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

struct ContactPoint {
    Vector3 point;       // world space, halfway between the two surfaces
    Vector3 normal;      // points from the other collider towards this one
    float separation = 0.0f;  // negative while the shapes overlap
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// One side's view of a contact between two solid colliders.
struct Collision {
    Ref<Collider> collider;    // the other collider
    Ref<Rigidbody> rigidbody;  // the other collider's body, if any
    // The other body's velocity as seen from this one (other minus this); a collider without a body counts as still.
    Vector3 relativeVelocity;
    std::vector<ContactPoint> contacts;

    GameObject* gameObject() const;
    Transform* transform() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

}  // namespace lip
