#include "platform/render/BlobShadow.h"

#include <algorithm>

#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace lip {

LIP_REGISTER_COMPONENT(BlobShadow)
LIP_TRACK_LIVE(BlobShadow);

bool BlobShadow::Cast(Footprint& out) const {
    Vector3 p = transform()->position();
    float h = p.y - groundHeight;
    // A little below the ground still casts: a lipstick sinking into its pick-up bob should not flicker.
    if (h < -0.5f || fadeHeight <= 0 || h >= fadeHeight || opacity <= 0) return false;
    float k = std::clamp(h / fadeHeight, 0.0f, 1.0f);
    float shrink = 1.0f - 0.45f * k;
    out.centre = {p.x, groundHeight, p.z};
    out.size = {size.x * shrink, size.y * shrink};
    out.alpha = std::min(opacity, 1.0f) * (1.0f - k);
    return out.alpha > 0.004f;
}

}  // namespace lip
