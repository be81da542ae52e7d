#pragma once
// Keeps a widget of a root canvas over a point of the 3D world, such as the money tag over the runner: each
// LateUpdate, after everything has moved, it projects the target (plus a world offset) through the camera and
// places the widget there, nudged by a pixel offset. Behind the camera the widget keeps its last place.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace lip {

class ScreenFollow : public Component {
    LIP_COMPONENT(ScreenFollow, Component)
public:
    Ref<Transform> target;
    Ref<Camera> cam;          // none: the main camera
    Vector3 worldOffset;      // added to the target's position before projecting
    Vector2 screenOffset;     // pixels, added after projecting

    void LateUpdate() override;

    static void Describe(Fields<ScreenFollow>& f) {
        f.Field("target", &ScreenFollow::target)
            .Field("cam", &ScreenFollow::cam)
            .Field("worldOffset", &ScreenFollow::worldOffset)
            .Field("screenOffset", &ScreenFollow::screenOffset);
    }
};

}  // namespace lip
