#include "runner/machines/GateMachine.h"

#include "game/FeedbackEffects.h"
#include "game/GameManager.h"
#include "platform/core/Transform.h"
#include "platform/motion/TweenChain.h"
#include "runner/CollactableData.h"
#include "runner/Player.h"

namespace lip {

LIP_REGISTER_COMPONENT(GateMachine)

void GateMachine::OnObjectTrigger(Collider* col, TriggerMachine* /*machine*/) {
    if (gateType == eGateType::elevatorBelt) OnObjectTriggerElevatorBelt(col);
}

void GateMachine::OnObjectTriggerElevatorBelt(Collider* other) {
    if (CollactableData* item = LipstickOf(other)) {
        // Paid before it leaves the chain: the coins start from where the lipstick was sold, at its full value.
        if (GameManager* gm = GameManager::instance) gm->OnSale(item->gameObject(), item->costOfMine);
        FeedbackEffects::Sold(item->gameObject());
        item->GrabBy(gameObject(), "Sale");
        if (elevatorEndPoint)
            TweenChain::Move(item->gameObject(), elevatorEndPoint->transform()->position(), kBeltTime);
    } else if (Player* runner = RunnerOf(other)) {
        runner->EmptyOut();
    }
}

}  // namespace lip
