/*
 * Both collision callbacks come through here, and each contact is painted by the struck surface's
 * own nearest search.
 */
#include "painting/Kroma_PaintOnCollision.h"

#include "painting/Kroma_Paintable.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"

namespace lip {

LIP_REGISTER_COMPONENT(Kroma_PaintOnCollision)

void Kroma_PaintOnCollision::PaintContacts(const Collision& collision) {
    if (!(collision.relativeVelocity.Magnitude() > Threshold)) return;
    for (const ContactPoint& contact : collision.contacts) {
        Collider* other = contact.otherCollider.Get();
        if (!other) continue;
        // The 0.1 is the search's reach around the contact point, in world units.
        if (auto* surface = other->GetComponent<Kroma_Paintable>())
            surface->PaintNearest(&Brush, contact.point, 0.1f, GroupMask);
    }
}

}  // namespace lip
