#pragma once
// Paints along the pointer's path while the key is held, about one stamp per StepSize screen pixels, so a fast
// stroke leaves no gaps. Each stamp is the pointer ray's nearest (or every) surface hit.
#include "painting/Kroma_Brush.h"
#include "painting/Kroma_Group.h"
#include "painting/Kroma_Input.h"
#include "painting/Kroma_PaintBetween.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/RefCodec.h"
#include "platform/render/Camera.h"

namespace lip {

class Kroma_ClickToPaintSubstep : public Component {
    LIP_COMPONENT(Kroma_ClickToPaintSubstep, Component)
public:
    KeyCode Requires = KeyCode::Mouse0;
    int LayerMask = -1;
    Kroma_GroupMask GroupMask = -1;
    float StepSize = 1.0f;  // screen pixels
    NearestOrAll Paint = NearestOrAll::Nearest;
    Kroma_Brush Brush;
    Ref<Camera> mainCamera;  // found on first use
    Vector2 oldMousePosition;

    void Update() override;

    static void Describe(Fields<Kroma_ClickToPaintSubstep>& f) {
        using C = Kroma_ClickToPaintSubstep;
        f.Field("Requires", &C::Requires).Field("LayerMask", &C::LayerMask).Field("GroupMask", &C::GroupMask)
            .Field("StepSize", &C::StepSize).Field("Paint", &C::Paint).Field("Brush", &C::Brush)
            .Field("mainCamera", &C::mainCamera);
    }

private:
    void PaintAt(const Camera& camera, Vector2 screenPoint);
};

}  // namespace lip
