#pragma once
// Game-facing physics queries and settings. Queries run against the collision world as the last physics step
// left it, after bringing moved colliders up to date (autoSyncTransforms), so a ray cast right after moving an
// object sees it where it now is.
//
// Layer masks have one bit per object layer (0-31). Triggers are hit by ray casts when queriesHitTriggers is set
// (the default), unless a call says otherwise with QueryTriggerInteraction.
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

namespace lip {

class Camera;

class Physics {
public:
    static constexpr int DefaultLayer = 0;
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr int AllLayers = -1;
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // Acceleration for bodies that use gravity, world units per second squared.
    static Vector3 gravity;
    static bool queriesHitTriggers;
    static bool autoSyncTransforms;

    // Nearest hit along the ray within maxDistance. A zero direction, a NaN, or a negative distance hits nothing.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
    }
    static std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                                             int layerMask = DefaultRaycastLayers,
                                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // One hit per collider (its nearest), nearest first.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
    }

    // The camera's ray through the current pointer position.
    static Ray PointerRay(const Camera& camera);
    static bool RaycastFromPointer(const Camera& camera, RaycastHit& hit, float maxDistance = Infinity,
                                   int layerMask = DefaultRaycastLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Brings every moving collider's pose and size in line with its transform now.
    static void SyncTransforms();
};

}  // namespace lip
