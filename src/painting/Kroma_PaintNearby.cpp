/*
 * Runs a cooldown down each frame and, when it is spent, paints around the object's position
 * through the class-wide perpendicular search.
 */
#include "painting/Kroma_PaintNearby.h"

#include "painting/Kroma_Paintable.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace lip {

LIP_REGISTER_COMPONENT(Kroma_PaintNearby)

void Kroma_PaintNearby::Update() {
    cooldown -= Time::deltaTime();
    if (cooldown > 0.0f) return;
    // Set afresh, not added to, so one long frame gives one stamp and no burst to catch up.
    cooldown = Interval;
    const Vector3 p = transform()->position();
    if (Paint == NearestOrAll::All)
        Kroma_Paintable::ScenePaintPerpedicularAll(&Brush, p, MaxDistance, LayerMask, GroupMask);
    else if (Paint == NearestOrAll::Nearest)
        Kroma_Paintable::ScenePaintPerpedicularNearest(&Brush, p, MaxDistance, LayerMask, GroupMask);
}

}  // namespace lip
