/*
 * Reports this piece to the game manager on each frame its z is at least maxDistanceForPlayer
 * behind the player's.
 */
#include "game/Set.h"

#include "game/GameManager.h"

namespace lip {

LIP_REGISTER_COMPONENT(Set)

void Set::Update() {
    GameManager* gm = GameManager::instance;
    if (!gm || !gm->CurrentPlayer) return;
    const float characterZ = gm->CurrentPlayer->transform()->position().z;
    if (transform()->position().z <= characterZ - maxDistanceForPlayer) gm->OutOfScreen(this);
}

}  // namespace lip
