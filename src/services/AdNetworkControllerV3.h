#pragma once
// The dormant second ad network's bridge: a component with nothing in it yet.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class AdNetworkControllerV3 : public Component {
    LIP_COMPONENT(AdNetworkControllerV3, Component)
};

}  // namespace lip
