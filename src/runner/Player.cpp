#include "runner/Player.h"

namespace lip {

LIP_REGISTER_COMPONENT(Player)

}  // namespace lip
