/*
 * Spends one grab per contact, then either carries the lipstick off in the claw or empties the
 * runner.
 */
#include "runner/machines/ArmMachine.h"

#include "game/FeedbackEffects.h"
#include "platform/core/Transform.h"
#include "platform/motion/TweenChain.h"
#include "runner/CollactableData.h"
#include "runner/Player.h"

namespace lip {

LIP_REGISTER_COMPONENT(ArmMachine)

void ArmMachine::OnObjectTrigger(Collider* col, TriggerMachine* /*machine*/) {
    // Tested before any effect: with the default of 1, the first contact lowers it to 0 and the
    // second stops here.
    if (noOfLipstickToGrap <= 0) return;
    noOfLipstickToGrap -= 1;
    if (anim) anim->SetTrigger("Action");
    if (CollactableData* item = LipstickOf(col)) {
        if (triggerPoint) triggerPoint->SetActive(false);
        item->GrabBy(gameObject(), "Lose");
        FeedbackEffects::Grabbed(item->gameObject());
        if (grabingPoint) {
            // Parented before the tween, so the local target of zero means the grab point's own
            // origin.
            item->transform()->SetParent(grabingPoint->transform(), true);
            TweenChain::MoveLocal(item->gameObject(), Vector3{0, 0, 0}, kIntoClawTime);
        }
    } else if (Player* runner = RunnerOf(col)) {
        runner->EmptyOut();
    }
}

}  // namespace lip
