/*
 * Registers the level component; MiniGame1 does the counting on its fields.
 */
#include "minigame/MiniLevelManager.h"

namespace lip {

LIP_REGISTER_COMPONENT(MiniLevelManager)

}  // namespace lip
