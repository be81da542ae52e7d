#pragma once
// One zone of a machine: a trigger (or solid) collider volume that passes every contact on to its machine,
// labelled with actionId. Deactivating the volume's object stops its reports.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "runner/machines/Machine.h"

namespace lip {

struct Collision;

class TriggerMachine : public Component {
    LIP_COMPONENT(TriggerMachine, Component)
public:
    Ref<Machine> machine;
    std::string actionId;

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void OnCollisionEnter(const Collision& collision) override;

    static void Describe(Fields<TriggerMachine>& f) {
        f.Field("machine", &TriggerMachine::machine).Field("actionId", &TriggerMachine::actionId);
    }
};

}  // namespace lip
