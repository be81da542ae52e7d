#pragma once
// Throws a copy of its template from the pointer ray's origin along the ray.
#include "painting/Kroma_Input.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/RefCodec.h"
#include "platform/render/Camera.h"

namespace lip {

class Kroma_ClickToThrow : public Component {
    LIP_COMPONENT(Kroma_ClickToThrow, Component)
public:
    KeyCode Requires = KeyCode::Mouse0;
    float Speed = 10.0f;
    Ref<GameObject> Prefab;
    Ref<Camera> mainCamera;

    void Update() override;

    static void Describe(Fields<Kroma_ClickToThrow>& f) {
        using C = Kroma_ClickToThrow;
        f.Field("Requires", &C::Requires).Field("Speed", &C::Speed).Field("Prefab", &C::Prefab)
            .Field("mainCamera", &C::mainCamera);
    }
};

}  // namespace lip
