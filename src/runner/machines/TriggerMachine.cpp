#include "runner/machines/TriggerMachine.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"

namespace lip {

LIP_REGISTER_COMPONENT(TriggerMachine)

void TriggerMachine::Start() {
    // A volume with no machine would swallow every contact without a trace; say so once, where it is.
    if (!machine) Log::Warning("TriggerMachine: " + gameObject()->Path() + " has no machine; its contacts are dropped");
}

void TriggerMachine::OnTriggerEnter(Collider* other) {
    if (other && machine) machine->OnObjectTrigger(other, this);
}

void TriggerMachine::OnCollisionEnter(const Collision& collision) {
    if (collision.collider && machine) machine->OnObjectTrigger(collision.collider.Get(), this);
}

}  // namespace lip
