/*
 * Registers the runner's tuning component, which the header defines in full.
 */
#include "runner/PlayerFeatureScriptable.h"

namespace lip {

LIP_REGISTER_COMPONENT(PlayerFeatureScriptable)

}  // namespace lip
