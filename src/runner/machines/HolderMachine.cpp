/*
 * Copies the case material's colours to the paint pots and the burst at start, then turns each
 * contact into either the opening or a case change. Whether the press is open is not stored
 * separately: it is read from triggerObj's active state, so switching that object is what moves
 * the machine from one phase to the other.
 */
#include "runner/machines/HolderMachine.h"

#include "game/GameManager.h"
#include "platform/assets/Material.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/motion/ParticleSystem.h"
#include "runner/CollactableData.h"
#include "runner/Player.h"

namespace lip {

LIP_REGISTER_COMPONENT(HolderMachine)

namespace {
void TintPot(Material* pot, Color main, Color rim) {
    if (!pot) return;
    pot->SetColor(Material::MainColor, main);
    pot->SetColor(Material::RimColor, rim);
}
}  // namespace

void HolderMachine::Start() {
    if (!triggerObj) Log::Warning("HolderMachine: " + gameObject()->Path() + " has no working volume; it cannot open");
    // Leaving here, or below for want of a material, keeps effectColor at its loaded value and the
    // pots as they were.
    if (holderRenderer.empty() || !holderRenderer[0]) return;
    std::shared_ptr<Material> caseMaterial = holderRenderer[0]->sharedMaterial();
    if (!caseMaterial) return;
    effectColor = caseMaterial->GetColor(Material::MainColor);
    const Color rim = caseMaterial->GetColor(Material::RimColor);
    // The two paint pots show the case's colour: the first on its body, the second on its liquid (slot 1).
    if (nailPolishRen.size() > 0 && nailPolishRen[0]) TintPot(nailPolishRen[0]->material(), effectColor, rim);
    if (nailPolishRen.size() > 1 && nailPolishRen[1]) {
        // Slot 1 exists only with two or more materials; a renderer with fewer is left untinted.
        const auto& materials = nailPolishRen[1]->materials();
        if (materials.size() > 1) TintPot(materials[1].get(), effectColor, rim);
    }
}

void HolderMachine::OnObjectTrigger(Collider* col, TriggerMachine* /*machine*/) {
    // Without triggerObj this stays true, so each contact plays the start sound again and returns
    // before any case is changed.
    if (!isOpen()) {
        PlaySound(eSoundClipType::decorateStart);
        if (triggerObj) triggerObj->SetActive(true);
        if (triggerObjTemp) triggerObjTemp->SetActive(false);
        if (anim) anim->SetBool("Active", true);
        return;
    }
    if (CollactableData* item = LipstickOf(col)) {
        PlayDecorateEffect();
        PlaySound(eSoundClipType::decorate);
        item->ChangeHolderTO(holderRenderer, costIncreaseBy);
    } else if (Player* runner = RunnerOf(col)) {
        // The runner gets the new case only; the burst, the sound and the price rise belong to
        // lipsticks.
        runner->ChangeHolderTO(holderRenderer);
    }
}

void HolderMachine::PlayDecorateEffect() {
    GameManager* gm = GameManager::instance;
    GameObject* effect = gm ? gm->GetEffect(gm->effectDecorateHit) : nullptr;
    if (!effect) return;
    // Position and colour are set before the effect is activated, so the burst begins in the right
    // place and colour. Without effectPoint it plays wherever the object already is.
    if (effectPoint) effect->transform()->SetPosition(effectPoint->transform()->position());
    for (ParticleSystem* ps : effect->GetComponentsInChildren<ParticleSystem>(true)) ps->startColor = effectColor;
    effect->SetActive(true);
}

}  // namespace lip
