/*
 * Sorts a contact by zone first and by visitor second: the start zone wakes the animator, and any
 * other zone burns a lipstick or empties the runner.
 */
#include "runner/machines/FireMachine.h"

#include "game/FeedbackEffects.h"
#include "runner/CollactableData.h"
#include "runner/Player.h"
#include "runner/machines/TriggerMachine.h"

namespace lip {

LIP_REGISTER_COMPONENT(FireMachine)

void FireMachine::OnObjectTrigger(Collider* col, TriggerMachine* machine) {
    CollactableData* item = LipstickOf(col);
    // Looked up only when there is no lipstick, so at most one of the two pointers is set.
    Player* runner = item ? nullptr : RunnerOf(col);
    // A null machine fails this test and is handled as a burning zone.
    if (machine && machine->actionId == kStartZone) {
        if (!(item && item->isAttached) && !runner) return;
        PlaySound(eSoundClipType::fireMachineStart);
        machine->gameObject()->SetActive(false);
        if (anim) anim->SetEnabled(true);
        return;
    }
    if (item) {
        FeedbackEffects::Burned(item->gameObject());
        item->GrabBy(gameObject(), "Lose");
        item->gameObject()->SetActive(false);
    } else if (runner) {
        runner->EmptyOut();
    }
}

void FireMachine::OnAction() {
    PlaySound(eSoundClipType::fireSound);
    if (fireEffect) fireEffect->SetActive(true);
}

}  // namespace lip
