/*
 * Clones Prefab unrotated at a random point on the z = 0 plane.
 */
#include "painting/Kroma_PrefabSpawner.h"

#include "platform/core/Engine.h"
#include "platform/core/Random.h"

namespace lip {

LIP_REGISTER_COMPONENT(Kroma_PrefabSpawner)

void Kroma_PrefabSpawner::SpawnPrefabClone() {
    if (!Prefab) return;
    const Vector2 r = Random::insideUnitCircle();
    // An r of (0.5, -0.5) lands at (1, -1, 0).
    Instantiate(Prefab.Get(), Vector3{2.0f * r.x, 2.0f * r.y, 0.0f}, Quaternion::Identity());
}

}  // namespace lip
