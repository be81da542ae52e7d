#include "platform/render/MeshRenderer.h"

#include "platform/core/ComponentType.h"
#include "platform/core/World.h"

namespace lip {

LIP_REGISTER_COMPONENT(MeshRenderer)
LIP_TRACK_LIVE(MeshRenderer);

}  // namespace lip
