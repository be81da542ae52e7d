#include "platform/render/MeshRenderer.h"

#include "platform/core/ComponentType.h"

namespace lip {

LIP_REGISTER_COMPONENT(MeshRenderer)

}  // namespace lip
