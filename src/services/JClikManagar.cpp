/*
 * Registers the component and, in Start, hands its object to KeepAcrossScenes.
 */
#include "services/JClikManagar.h"

#include "platform/core/Engine.h"

namespace lip {

LIP_REGISTER_COMPONENT(JClikManagar)

JClikManagar* JClikManagar::instance = nullptr;

void JClikManagar::Start() { KeepAcrossScenes(gameObject()); }

}  // namespace lip
