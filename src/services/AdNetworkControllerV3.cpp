/*
 * Registers AdNetworkControllerV3 as a component type and adds no behaviour.
 */
#include "services/AdNetworkControllerV3.h"

namespace lip {

LIP_REGISTER_COMPONENT(AdNetworkControllerV3)

}  // namespace lip
