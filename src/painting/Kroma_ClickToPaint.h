#pragma once
// Paints where the pointer ray meets a surface: once per press, or every frame of it in brush mode. With the
// nearest search it also marks the surface last hit in brush mode and removes covers tagged "Collider" that the
// pointer paints through.
#include "painting/Kroma_Brush.h"
#include "painting/Kroma_Group.h"
#include "painting/Kroma_Input.h"
#include "painting/Kroma_PaintBetween.h"
#include "painting/Kroma_Paintable.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/RefCodec.h"
#include "platform/physics/PhysicsTypes.h"

namespace lip {

class Kroma_ClickToPaint : public Component {
    LIP_COMPONENT(Kroma_ClickToPaint, Component)
public:
    static Ref<Kroma_Paintable> currentobj;  // the surface last marked in brush mode; outlives this component

    bool isbrush = false;  // true: paint on every frame the key is held
    KeyCode Requires = KeyCode::Mouse0;
    int LayerMask = -1;
    Kroma_GroupMask GroupMask = -1;
    NearestOrAll Paint = NearestOrAll::Nearest;
    Kroma_Brush Brush;
    RaycastHit hit;

    void Update() override;

    static void Describe(Fields<Kroma_ClickToPaint>& f) {
        using C = Kroma_ClickToPaint;
        f.Field("isbrush", &C::isbrush).Field("Requires", &C::Requires).Field("LayerMask", &C::LayerMask)
            .Field("GroupMask", &C::GroupMask).Field("Paint", &C::Paint).Field("Brush", &C::Brush);
    }
};

}  // namespace lip
