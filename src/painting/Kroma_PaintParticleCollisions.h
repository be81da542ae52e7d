#pragma once
// Settings for painting where particles land. Particles here raise no collisions, so it paints nothing yet; it
// keeps a scene's settings intact.
#include "painting/Kroma_Brush.h"
#include "painting/Kroma_Group.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/RefCodec.h"
#include "platform/motion/ParticleSystem.h"

namespace lip {

class Kroma_PaintParticleCollisions : public Component {
    LIP_COMPONENT(Kroma_PaintParticleCollisions, Component)
public:
    int LayerMask = -1;
    Kroma_GroupMask GroupMask = -1;
    Kroma_Brush Brush;
    Ref<ParticleSystem> cachedParticleSystem;

    static void Describe(Fields<Kroma_PaintParticleCollisions>& f) {
        using C = Kroma_PaintParticleCollisions;
        f.Field("LayerMask", &C::LayerMask).Field("GroupMask", &C::GroupMask).Field("Brush", &C::Brush)
            .Field("cachedParticleSystem", &C::cachedParticleSystem);
    }
};

}  // namespace lip
