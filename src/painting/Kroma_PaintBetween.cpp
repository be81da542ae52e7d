/*
 * Each frame that both ends are set, hands their world positions and the two masks to the
 * class-wide search, for the nearest hit or all.
 */
#include "painting/Kroma_PaintBetween.h"

#include "painting/Kroma_Paintable.h"

namespace lip {

LIP_REGISTER_COMPONENT(Kroma_PaintBetween)

void Kroma_PaintBetween::Update() {
    if (!Start || !End) return;
    if (Paint == NearestOrAll::All)
        Kroma_Paintable::ScenePaintBetweenAll(&Brush, Start->position(), End->position(), LayerMask, GroupMask);
    else
        Kroma_Paintable::ScenePaintBetweenNearest(&Brush, Start->position(), End->position(), LayerMask, GroupMask);
}

}  // namespace lip
