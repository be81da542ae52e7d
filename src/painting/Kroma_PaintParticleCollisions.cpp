/*
 * Only registers the component type; its settings drive no behaviour here.
 */
#include "painting/Kroma_PaintParticleCollisions.h"

namespace lip {

LIP_REGISTER_COMPONENT(Kroma_PaintParticleCollisions)

}  // namespace lip
