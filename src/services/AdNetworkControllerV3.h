#pragma once
// The dormant second ad network's bridge: a component with nothing in it yet.
#include "platform/Component.h"
#include "platform/ComponentType.h"

namespace lip {

class AdNetworkControllerV3 : public Component {
    LIP_COMPONENT(AdNetworkControllerV3, Component)
};

}  // namespace lip
