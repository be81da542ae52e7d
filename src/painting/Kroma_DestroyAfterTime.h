#pragma once
// Removes its object once Life seconds have passed.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class Kroma_DestroyAfterTime : public Component {
    LIP_COMPONENT(Kroma_DestroyAfterTime, Component)
public:
    float Life = 1.0f;

    void Update() override;

    static void Describe(Fields<Kroma_DestroyAfterTime>& f) { f.Field("Life", &Kroma_DestroyAfterTime::Life); }
};

}  // namespace lip
