/*
 * Copies the current player's z onto this object every frame, leaving x and y alone; without a
 * player it stays put.
 */
#include "game/SkyEffect.h"

#include "game/GameManager.h"
#include "platform/core/Transform.h"

namespace lip {

LIP_REGISTER_COMPONENT(SkyEffect)

void SkyEffect::Update() {
    GameManager* gm = GameManager::instance;
    if (!gm || !gm->CurrentPlayer) return;
    Vector3 p = transform()->position();
    p.z = gm->CurrentPlayer->transform()->position().z;
    transform()->SetPosition(p);
}

}  // namespace lip
