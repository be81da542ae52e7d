#pragma once
// Paints the surfaces near its object at a fixed interval, on the point of each it lies over.
#include "painting/Kroma_Brush.h"
#include "painting/Kroma_Group.h"
#include "painting/Kroma_PaintBetween.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class Kroma_PaintNearby : public Component {
    LIP_COMPONENT(Kroma_PaintNearby, Component)
public:
    float MaxDistance = 1.0f;
    int LayerMask = -1;
    Kroma_GroupMask GroupMask = -1;
    float Interval = 1.0f;  // seconds
    NearestOrAll Paint = NearestOrAll::Nearest;
    Kroma_Brush Brush;
    float cooldown = 0.0f;

    void Update() override;

    static void Describe(Fields<Kroma_PaintNearby>& f) {
        using C = Kroma_PaintNearby;
        f.Field("MaxDistance", &C::MaxDistance).Field("LayerMask", &C::LayerMask).Field("GroupMask", &C::GroupMask)
            .Field("Interval", &C::Interval).Field("Paint", &C::Paint).Field("Brush", &C::Brush)
            .Field("cooldown", &C::cooldown);
    }
};

}  // namespace lip
