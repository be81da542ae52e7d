#pragma once
// Places a copy of its template where the pointer ray meets a collider, lifted off the surface along its normal.
#include "painting/Kroma_Input.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/RefCodec.h"
#include "platform/render/Camera.h"

namespace lip {

class Kroma_ClickToSpawn : public Component {
    LIP_COMPONENT(Kroma_ClickToSpawn, Component)
public:
    KeyCode Requires = KeyCode::Mouse0;
    int RaycastMask = -1;
    Ref<GameObject> Prefab;
    float Offset = 0.1f;
    Ref<Camera> mainCamera;

    void Update() override;

    static void Describe(Fields<Kroma_ClickToSpawn>& f) {
        using C = Kroma_ClickToSpawn;
        f.Field("Requires", &C::Requires).Field("RaycastMask", &C::RaycastMask).Field("Prefab", &C::Prefab)
            .Field("Offset", &C::Offset).Field("mainCamera", &C::mainCamera);
    }
};

}  // namespace lip
