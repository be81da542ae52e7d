/*
 * Answers ray queries by handing them to the current collision world, first bringing its colliders
 * in line with their transforms when autoSyncTransforms is set. The trigger choice is settled to a
 * plain bool on the way, and the pointer variant first makes a ray from the camera and the pointer
 * position. Without a world there is nothing to hit, so queries come back false or empty.
 */
#include "platform/physics/Physics.h"

#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"

namespace lip {

Vector3 Physics::gravity{0.0f, -9.81f, 0.0f};
bool Physics::queriesHitTriggers = true;
bool Physics::autoSyncTransforms = true;

namespace {
// An explicit Ignore or Collide overrides the global setting; Ignore falls out as false because it
// equals neither value tested.
bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::UseGlobal ? Physics::queriesHitTriggers
                                                   : q == QueryTriggerInteraction::Collide;
}
// May return null, which callers must take as no hits.
PhysicsWorld* QueryWorld() {
    PhysicsWorld* w = PhysicsWorld::Current();
    if (w && Physics::autoSyncTransforms) w->SyncTransforms();
    return w;
}
}  // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    PhysicsWorld* w = QueryWorld();
    return w && w->Raycast(origin, direction, maxDistance, layerMask, HitTriggers(triggers), hit);
}

std::optional<RaycastHit> Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                           QueryTriggerInteraction triggers) {
    RaycastHit hit;
    if (Raycast(origin, direction, hit, maxDistance, layerMask, triggers)) return hit;
    return std::nullopt;
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    PhysicsWorld* w = QueryWorld();
    if (!w) return {};
    return w->RaycastAll(origin, direction, maxDistance, layerMask, HitTriggers(triggers));
}

Ray Physics::PointerRay(const Camera& camera) { return camera.ScreenPointToRay(Input::mousePosition()); }

bool Physics::RaycastFromPointer(const Camera& camera, RaycastHit& hit, float maxDistance, int layerMask,
                                 QueryTriggerInteraction triggers) {
    return Raycast(PointerRay(camera), hit, maxDistance, layerMask, triggers);
}

void Physics::SyncTransforms() {
    if (auto* w = PhysicsWorld::Current()) w->SyncTransforms();
}

}  // namespace lip
