#pragma once
// Base of every track device that acts on the character or on carried lipsticks. A machine gets no contacts of its
// own: the TriggerMachine volumes around it forward each one, labelled with the volume's actionId, so one machine
// can have several zones (a start zone and a working zone, say) and keep all its logic in OnObjectTrigger.
#include "game/eSoundClipType.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/motion/Animator.h"

namespace lip {

class CollactableData;
class Collider;
class Player;
class TriggerMachine;

class Machine : public Component {
    LIP_COMPONENT(Machine, Component)
public:
    Ref<Animator> anim;
    int shadeId = 0;
    int costIncreaseBy = 0;

    // col touched the zone `machine`; whatever touched it is reported, the machine decides what counts.
    virtual void OnObjectTrigger(Collider* col, TriggerMachine* machine) = 0;

    static void Describe(Fields<Machine>& f) {
        f.Field("anim", &Machine::anim)
            .Field("shadeId", &Machine::shadeId, "the shade it paints: a row of GameManager.shadeColor")
            .Field("costIncreaseBy", &Machine::costIncreaseBy, "what it adds to each lipstick's price");
    }

protected:
    // A contact is a lipstick when its collider's object carries the lipstick data, the runner when it carries
    // the player; anything else (a loose lipstick's pick-up trigger, scenery) is neither.
    static CollactableData* LipstickOf(Collider* col);
    static Player* RunnerOf(Collider* col);
    static void PlaySound(eSoundClipType type);
};

}  // namespace lip
