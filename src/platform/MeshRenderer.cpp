/*
 * Registers MeshRenderer as a component type and adds no behaviour here.
 */
#include "platform/MeshRenderer.h"

#include "platform/ComponentType.h"

namespace lip {

LIP_REGISTER_COMPONENT(MeshRenderer)

}  // namespace lip
