#pragma once
// Gives every lipstick that passes one fixed shade and shows one fixed tip shape; with shadeId -1 it is a shape
// machine that only reshapes lipsticks that already have a shade. Its own pots and nozzle take the shade's colour
// once at start, so the player can read from afar what it paints. The "Action" trigger fires on every contact,
// the runner's and scenery's included: the nozzle puffs whatever passes.
#include <vector>

#include "platform/render/Renderer.h"
#include "runner/machines/Machine.h"
#include "runner/machines/RendererColorById.h"

namespace lip {

class ShadeMachine : public Machine {
    LIP_COMPONENT(ShadeMachine, Machine)
public:
    std::vector<Ref<Renderer>> listOfRend;
    int shapeId = 0;
    std::vector<RendererColorById> listOfRenCId;

    void Start() override;
    void OnObjectTrigger(Collider* col, TriggerMachine* machine) override;

    static void Describe(Fields<ShadeMachine>& f) {
        f.Field("listOfRend", &ShadeMachine::listOfRend)
            .Field("shapeId", &ShadeMachine::shapeId, "tip shape 0-2 it gives (ShapeMachine)")
            .Field("listOfRenCId", &ShadeMachine::listOfRenCId);
    }
};

}  // namespace lip
