#pragma once
// A claw that grabs a fixed number of lipsticks off the line; they are lost and stay in the claw for the rest of
// the level. Every contact uses up a grab, whoever makes it: a runner who walks into the arm itself loses its own
// shade instead and leaves the arm spent.
#include "platform/core/GameObject.h"
#include "runner/machines/Machine.h"

namespace lip {

class ArmMachine : public Machine {
    LIP_COMPONENT(ArmMachine, Machine)
public:
    // How long a grabbed lipstick takes to slide into the claw.
    static constexpr float kIntoClawTime = 0.2f;

    Ref<GameObject> grabingPoint;
    // Switched off at the first grab (the template's "armed" lamp).
    Ref<GameObject> triggerPoint;
    int noOfLipstickToGrap = 1;

    void OnObjectTrigger(Collider* col, TriggerMachine* machine) override;

    static void Describe(Fields<ArmMachine>& f) {
        f.Field("grabingPoint", &ArmMachine::grabingPoint)
            .Field("triggerPoint", &ArmMachine::triggerPoint)
            .Field("noOfLipstickToGrap", &ArmMachine::noOfLipstickToGrap, "how many lipsticks the claw takes off the line");
    }
};

}  // namespace lip
