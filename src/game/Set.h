#pragma once
// One piece of track. Its end marker is where the next piece starts when a piece that fell behind is moved ahead.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Transform.h"

namespace lip {

class Set : public Component {
    LIP_COMPONENT(Set, Component)
public:
    Ref<Transform> startPoint;
    Ref<Transform> endPoint;
    // How far behind the character the piece may fall before it is moved ahead. Scenes set it to about a piece's
    // length; the default keeps a piece in place while the character is still on a piece of ordinary length.
    float maxDistanceForPlayer = 30.0f;

    void Update() override;

    static void Describe(Fields<Set>& f) {
        f.Field("startPoint", &Set::startPoint, "where the piece begins")
            .Field("endPoint", &Set::endPoint, "where the next piece is put when this one moves ahead")
            .Field("maxDistanceForPlayer", &Set::maxDistanceForPlayer);
    }
};

}  // namespace lip
