#pragma once
// The case press: swaps a lipstick's case for the machine's own (holderRenderer[0]'s material) and raises its
// value, with a decorate burst in the case's colour. It starts closed: the first contact with the outer volume
// (triggerObjTemp), whoever makes it, only opens the press, switching to the working volume (triggerObj). It never
// closes again.
//
// When every decorate effect of the manager's pool is still playing, the burst is skipped and the case still
// changes: the reward matters more than the sparkle, and a pool that grows mid-run would allocate during play.
// The effect objects return to the pool by deactivating themselves when they finish.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/Renderer.h"
#include "runner/machines/Machine.h"

namespace lip {

class HolderMachine : public Machine {
    LIP_COMPONENT(HolderMachine, Machine)
public:
    std::vector<Ref<Renderer>> holderRenderer;
    Ref<GameObject> triggerObjTemp;
    Ref<GameObject> triggerObj;
    Ref<GameObject> effectPoint;
    // Read from the case at start; the scene's value is only a placeholder.
    Color effectColor = Color::White();
    std::vector<Ref<Renderer>> nailPolishRen;

    void Start() override;
    void OnObjectTrigger(Collider* col, TriggerMachine* machine) override;

    bool isOpen() const { return triggerObj && triggerObj->activeSelf(); }

    static void Describe(Fields<HolderMachine>& f) {
        using H = HolderMachine;
        f.Field("holderRenderer", &H::holderRenderer)
            .Field("triggerObjTemp", &H::triggerObjTemp)
            .Field("triggerObj", &H::triggerObj)
            .Field("effectPoint", &H::effectPoint)
            .Field("effectColor", &H::effectColor)
            .Field("nailPolishRen", &H::nailPolishRen);
    }

private:
    void PlayDecorateEffect();
};

}  // namespace lip
