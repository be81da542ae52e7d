#include "minigame/MiniGameLipstick.h"

#include "minigame/SubGameManager.h"
#include "platform/assets/Material.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace lip {

LIP_REGISTER_COMPONENT(MiniGameLipstick)

void MiniGameLipstick::Start() {
    SubGameManager* manager = SubGameManager::instance;
    if (!manager) {
        // Outside the mini game (a preview, say) the model keeps the colours its materials have.
        Log::Warning("MiniGameLipstick: no mini-game manager in this scene; " + gameObject()->name +
                     " keeps its own colours");
        return;
    }
    for (const Ref<Renderer>& ref : renShade) {
        Renderer* r = ref.Get();
        if (!r) continue;
        if (Material* m = r->material()) {
            m->SetColor("_Color", manager->ShadeColor(currentShadeId));
            m->SetColor("_V_CW_Rim_Color", manager->ShadeRimColor(currentShadeId));
        }
    }
}

}  // namespace lip
