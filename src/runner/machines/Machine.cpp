/*
 * Tells machines what touched them by looking for a component on the collider's object, and gives
 * null for a null collider.
 */
#include "runner/machines/Machine.h"

#include "game/SoundManager.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "runner/CollactableData.h"
#include "runner/Player.h"

namespace lip {

LIP_REGISTER_COMPONENT(Machine)

CollactableData* Machine::LipstickOf(Collider* col) {
    return col ? col->gameObject()->GetComponent<CollactableData>() : nullptr;
}

Player* Machine::RunnerOf(Collider* col) { return col ? col->gameObject()->GetComponent<Player>() : nullptr; }

void Machine::PlaySound(eSoundClipType type) {
    // With no sound manager the clip is skipped and the caller carries on.
    if (SoundManager::instance) SoundManager::instance->PlayClip(type);
}

}  // namespace lip
