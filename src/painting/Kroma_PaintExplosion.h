#pragma once
// A burst of paint when its object starts: rays in random directions, each stamping the surface it meets a
// moment later and fainter the farther away it is, as if the paint flew there.
#include "painting/Kroma_Brush.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class Kroma_Paintable;

class Kroma_PaintExplosion : public Component {
    LIP_COMPONENT(Kroma_PaintExplosion, Component)
public:
    int RaycastMask = -1;
    float Radius = 5.0f;
    int Count = 20;
    float MaxDelay = 0.25f;  // seconds, for a hit at the full radius
    Kroma_Brush Brush;

    void Start() override;

    static void Describe(Fields<Kroma_PaintExplosion>& f) {
        using C = Kroma_PaintExplosion;
        f.Field("RaycastMask", &C::RaycastMask).Field("Radius", &C::Radius).Field("Count", &C::Count)
            .Field("MaxDelay", &C::MaxDelay).Field("Brush", &C::Brush);
    }

private:
    Routine DelayedStamp(Ref<Kroma_Paintable> surface, Vector2 uv, float fraction);
};

}  // namespace lip
