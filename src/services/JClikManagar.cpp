#include "services/JClikManagar.h"

#include "platform/Engine.h"

namespace lip {

LIP_REGISTER_COMPONENT(JClikManagar)

JClikManagar* JClikManagar::instance = nullptr;

void JClikManagar::Start() { KeepAcrossScenes(gameObject()); }

}  // namespace lip
