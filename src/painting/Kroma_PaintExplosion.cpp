/*
 * Start casts Count random rays and launches one delayed routine for each that meets a paintable,
 * so nearer surfaces are stamped sooner and more strongly.
 */
#include "painting/Kroma_PaintExplosion.h"

#include "painting/Kroma_Paintable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/RefCodec.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace lip {

LIP_REGISTER_COMPONENT(Kroma_PaintExplosion)

void Kroma_PaintExplosion::Start() {
    // Keeps the division by Radius below valid; the negated test also turns away NaN.
    if (!(Radius > 0.0f)) return;
    const Vector3 origin = transform()->position();
    for (int i = 0; i < Count; ++i) {
        RaycastHit hit;
        if (!Physics::Raycast(origin, Random::onUnitSphere(), hit, Radius, RaycastMask)) continue;
        GameObject* target = hit.gameObject();
        Kroma_Paintable* surface = target ? target->GetComponent<Kroma_Paintable>() : nullptr;
        if (!surface) continue;
        StartRoutine(DelayedStamp(Ref<Kroma_Paintable>(surface), hit.textureCoord, hit.distance / Radius));
    }
}

Routine Kroma_PaintExplosion::DelayedStamp(Ref<Kroma_Paintable> surface, Vector2 uv, float fraction) {
    // With the defaults, a hit at 2.5 of radius 5 has fraction 0.5: it waits 0.125 s and paints at
    // half opacity.
    co_await WaitForSeconds(fraction * MaxDelay);
    if (!surface) co_return;  // the surface went in the meantime
    // The fade goes on a clone, so it does not build up in Brush from ray to ray.
    Kroma_Brush* brush = Brush.GetTempClone();
    brush->Opacity *= 1.0f - fraction;
    surface->Paint(brush, uv, -1);
}

}  // namespace lip
