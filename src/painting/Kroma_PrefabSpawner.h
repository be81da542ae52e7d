#pragma once
// For a button: drops a copy of its template at a random spot of a disc two units across, around the origin.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/RefCodec.h"

namespace lip {

class Kroma_PrefabSpawner : public Component {
    LIP_COMPONENT(Kroma_PrefabSpawner, Component)
public:
    int BrushMask = -1;
    Ref<GameObject> Prefab;

    void SpawnPrefabClone();

    static void Describe(Fields<Kroma_PrefabSpawner>& f) {
        using C = Kroma_PrefabSpawner;
        f.Field("BrushMask", &C::BrushMask).Field("Prefab", &C::Prefab).Method("SpawnPrefabClone", &C::SpawnPrefabClone);
    }
};

}  // namespace lip
