#include "game/Set.h"

namespace lip {

LIP_REGISTER_COMPONENT(Set)

}  // namespace lip
