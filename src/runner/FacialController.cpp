/*
 * Drives the face with coroutines that wait between steps: an endless blink from Start, an endless
 * lip loop on request, and one pass for each lipstick handed in. ApplyLipstic queues the lipstick
 * and its pass takes the front of the queue. That pass also paces the ending: it lowers
 * facialEnd's isInProgress so that the next lipstick can set off, and later lowers the game
 * manager's globalStop.
 */
#include "runner/FacialController.h"

#include "game/GameManager.h"
#include "game/SoundManager.h"
#include "platform/assets/Material.h"
#include "runner/FacialEnd.h"

namespace lip {

LIP_REGISTER_COMPONENT(FacialController)

void FacialController::Describe(Fields<FacialController>& f) {
    using C = FacialController;
    f.Field("ren", &C::ren)
        .Field("facialEnd", &C::facialEnd)
        .Field("matNo", &C::matNo)
        .Field("skinFace", &C::skinFace)
        .Field("routineSpeed", &C::routineSpeed)
        .Field("listOfLispticks", &C::listOfLispticks)
        .Method("LoopTheFacial", &C::LoopTheFacial);
}

void FacialController::Start() { StartRoutine(EyeBlink()); }

void FacialController::ApplyLipstic(CollactableData* lipsticks) {
    listOfLispticks.push_back(lipsticks);
    StartRoutine(LipstickApply());
}

// Each call starts another endless loop, so call it once per face; FacialEnd does so from its end
// sequence.
void FacialController::LoopTheFacial() { StartRoutine(LipstickApplyLoop()); }

Routine FacialController::EyeBlink() {
    while (true) {
        if (skinFace) skinFace->SetBlendShapeWeight(0, 100);
        co_await WaitForSeconds(0.25);
        if (skinFace) skinFace->SetBlendShapeWeight(0, 0);
        co_await WaitForSeconds(3.0);
    }
}

Routine FacialController::LipstickApply() {
    if (!listOfLispticks.empty()) {
        CollactableData* first = listOfLispticks.front().Get();
        if (first) {
            GameManager* gm = GameManager::instance;
            // A lipstick without a shade leaves the lips as they are.
            if (first->currentShadeId != -1 && gm && ren) {
                const auto& mats = ren->materials();
                // A negative matNo means slot 0; one past the last material colours nothing, but
                // the lipstick is still used up.
                size_t slot = matNo < 0 ? 0 : static_cast<size_t>(matNo);
                if (slot < mats.size() && mats[slot]) mats[slot]->SetColor("_Color", gm->ShadeColor(first->currentShadeId));
            }
            // Hide it before isInProgress drops: FacialEnd::Update picks the first lipstick still
            // active and would otherwise send this one again.
            first->gameObject()->SetActive(false);
        }
        listOfLispticks.erase(listOfLispticks.begin());
        if (facialEnd) facialEnd->isInProgress = false;
    }
    co_await WaitForSeconds(routineSpeed);
    if (SoundManager::instance) SoundManager::instance->PlayClip(eSoundClipType::sell);
    // Player::Update skips movement while globalStop is up, so the runner is held for at least
    // routineSpeed after the colour goes on.
    if (GameManager* gm = GameManager::instance) gm->globalStop = false;
}

Routine FacialController::LipstickApplyLoop() {
    while (true) {
        if (skinFace) skinFace->SetBlendShapeWeight(12, 100);
        co_await WaitForSeconds(routineSpeed);
        if (skinFace) skinFace->SetBlendShapeWeight(12, 0);
        co_await WaitForSeconds(routineSpeed);
    }
}

}  // namespace lip
