#pragma once
// The selling gate: a belt that buys every lipstick running onto it. The lipstick's value flies to the coin
// counter as coins and leaves the run tally (so it is never counted twice), and the lipstick rides to the belt's
// far end, where it stays. The runner stepping on the belt loses its own shade. A decorate gate is scenery.
#include "platform/core/GameObject.h"
#include "runner/machines/Machine.h"
#include "runner/machines/eGateType.h"

namespace lip {

class GateMachine : public Machine {
    LIP_COMPONENT(GateMachine, Machine)
public:
    static constexpr float kBeltTime = 1.0f;

    Ref<GameObject> elevatorEndPoint;
    eGateType gateType = eGateType::elevatorBelt;

    void OnObjectTrigger(Collider* col, TriggerMachine* machine) override;
    void OnObjectTriggerElevatorBelt(Collider* other);

    static void Describe(Fields<GateMachine>& f) {
        f.Field("elevatorEndPoint", &GateMachine::elevatorEndPoint).Field("gateType", &GateMachine::gateType);
    }
};

}  // namespace lip
