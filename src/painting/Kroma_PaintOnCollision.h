#pragma once
// Paints the surfaces its object strikes, at the contact points, while the collision is faster than Threshold.
#include "painting/Kroma_Brush.h"
#include "painting/Kroma_Group.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class Kroma_PaintOnCollision : public Component {
    LIP_COMPONENT(Kroma_PaintOnCollision, Component)
public:
    Kroma_GroupMask GroupMask = -1;
    float Threshold = 1.0f;  // relative speed, units per second
    Kroma_Brush Brush;

    void OnCollisionEnter(const Collision& collision) override { PaintContacts(collision); }
    void OnCollisionStay(const Collision& collision) override { PaintContacts(collision); }

    static void Describe(Fields<Kroma_PaintOnCollision>& f) {
        using C = Kroma_PaintOnCollision;
        f.Field("GroupMask", &C::GroupMask).Field("Threshold", &C::Threshold).Field("Brush", &C::Brush);
    }

private:
    void PaintContacts(const Collision& collision);
};

}  // namespace lip
