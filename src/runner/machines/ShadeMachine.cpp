#include "runner/machines/ShadeMachine.h"

#include <string>

#include "game/GameManager.h"
#include "platform/assets/Material.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "runner/CollactableData.h"
#include "runner/Player.h"

namespace lip {

LIP_REGISTER_COMPONENT(ShadeMachine)

void ShadeMachine::Start() {
    if (shadeId == -1) return;  // a shape machine keeps the colours it was built with
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    const Color shade = gm->ShadeColor(shadeId);
    for (const Ref<Renderer>& ref : listOfRend) {
        if (!ref) continue;
        if (Material* m = ref->material()) {
            // Keep each part's own alpha: glass pots stay see-through.
            float alpha = m->GetColor(Material::MainColor).a;
            m->SetColor(Material::MainColor, Color{shade.r, shade.g, shade.b, alpha});
        }
    }
    // The trimmed parts take the shade as their rim too, not the table's rim colour: on the machine it reads as a
    // glow of the paint it holds.
    for (const RendererColorById& slot : listOfRenCId) {
        if (!slot.ren) continue;
        const auto& materials = slot.ren->materials();
        if (slot.matId < 0 || slot.matId >= static_cast<int>(materials.size()) || !materials[static_cast<size_t>(slot.matId)]) {
            Log::Warning("ShadeMachine: " + gameObject()->Path() + ": renderer " + slot.ren->gameObject()->Path() +
                         " has no material " + std::to_string(slot.matId));
            continue;
        }
        Material* m = materials[static_cast<size_t>(slot.matId)].get();
        m->SetColor(Material::MainColor, shade);
        m->SetColor(Material::RimColor, shade);
    }
}

void ShadeMachine::OnObjectTrigger(Collider* col, TriggerMachine* /*machine*/) {
    if (anim) anim->SetTrigger("Action");
    if (CollactableData* item = LipstickOf(col)) item->EnableShadeWithColor(shadeId, shapeId, costIncreaseBy);
    else if (Player* runner = RunnerOf(col)) runner->EnableShadeWithColor(shadeId, shapeId);
}

}  // namespace lip
