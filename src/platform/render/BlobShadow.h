#pragma once
// A soft dark patch on the ground under an object, so it reads as standing on the track rather than floating over
// it. The renderer lays it flat at groundHeight below the object's origin; it shrinks and fades as the object rises
// and is gone at fadeHeight above the ground.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"

namespace lip {

class BlobShadow : public Component {
    LIP_COMPONENT(BlobShadow, Component)
public:
    Vector2 size{1, 1};     // world units across in x and z, at ground level
    float opacity = 0.4f;   // darkness at its centre, 0..1
    float groundHeight = 0; // world y of the surface it falls on
    float fadeHeight = 4;   // height above the ground where it has faded away

    // Where and how it falls this frame; false when the object is too high (or under the ground) to cast one.
    struct Footprint {
        Vector3 centre;
        Vector2 size;
        float alpha;
    };
    bool Cast(Footprint& out) const;

    static void Describe(Fields<BlobShadow>& f) {
        f.Field("size", &BlobShadow::size).Field("opacity", &BlobShadow::opacity)
            .Field("groundHeight", &BlobShadow::groundHeight).Field("fadeHeight", &BlobShadow::fadeHeight);
    }
};

}  // namespace lip
