#pragma once
// A flame machine. Idle until the runner's line reaches its start zone (a volume with actionId "Enable"): only a
// carried lipstick or the runner starts it, a loose one lying there does not. Starting switches the start zone off
// and enables the machine's animator; the animation's event calls OnAction when the flames light. Every other zone
// burns: a lipstick that reaches one is lost and vanishes, the runner loses its shade. The burning zones work
// whether or not the machine has started, so the flames' zone is never safe to cross.
#include "platform/core/GameObject.h"
#include "runner/machines/Machine.h"

namespace lip {

class FireMachine : public Machine {
    LIP_COMPONENT(FireMachine, Machine)
public:
    static constexpr const char* kStartZone = "Enable";

    Ref<GameObject> fireEffect;

    void OnObjectTrigger(Collider* col, TriggerMachine* machine) override;
    void OnAction();

    static void Describe(Fields<FireMachine>& f) {
        f.Field("fireEffect", &FireMachine::fireEffect).Method("OnAction", &FireMachine::OnAction);
    }
};

}  // namespace lip
