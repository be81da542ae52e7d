#pragma once
// Keeps the sky level with the runner along the track, so the horizon never comes closer.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class SkyEffect : public Component {
    LIP_COMPONENT(SkyEffect, Component)
public:
    void Update() override;
};

}  // namespace lip
