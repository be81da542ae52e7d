/*
 * Registers AdNetworkIdsScriptable as a component type; its accessors are inline.
 */
#include "services/AdNetworkIdsScriptable.h"

namespace lip {

LIP_REGISTER_COMPONENT(AdNetworkIdsScriptable)

}  // namespace lip
