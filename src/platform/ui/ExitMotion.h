#pragma once
// Marks a widget tree that leaves the screen in motion. Deactivating the object still closes it at once, for the
// pointer and for game logic alike; only the window's renderer keeps drawing the picture the tree showed last, for
// exitTime() seconds of real time, shrinking towards exitScale() of its size around its centre and fading out, and
// never hit. Reactivating the object, or destroying it, drops that picture. Headless runs draw nothing, so they do
// not see it at all.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class ExitMotion : public Component {
    LIP_COMPONENT(ExitMotion, Component)
public:
    // Subclasses (pages with their own opening motion) tie these to their own fields.
    virtual float exitTime() const { return 0.25f; }
    virtual float exitScale() const { return 0.8f; }

    static void Describe(Fields<ExitMotion>&) {}
};

}  // namespace lip
