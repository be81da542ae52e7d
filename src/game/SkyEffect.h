#pragma once
// Keeps the sky level with the runner along the track, so the horizon never comes closer.
#include "platform/Component.h"
#include "platform/ComponentType.h"

namespace lip {

class SkyEffect : public Component {
    LIP_COMPONENT(SkyEffect, Component)
public:
    void Update() override;
};

}  // namespace lip
