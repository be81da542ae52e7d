#pragma once
// One piece of track. Its end marker is where the next piece starts when a piece that fell behind is moved ahead.
#include "platform/Component.h"
#include "platform/ComponentType.h"
#include "platform/Transform.h"

namespace lip {

class Set : public Component {
    LIP_COMPONENT(Set, Component)
public:
    Ref<Transform> endPoint;

    static void Describe(Fields<Set>& f) { f.Field("endPoint", &Set::endPoint); }
};

}  // namespace lip
