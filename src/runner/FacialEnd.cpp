#include "runner/FacialEnd.h"

#include <string>

#include "game/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/motion/TweenChain.h"
#include "platform/physics/Collider.h"
#include "runner/FacialController.h"
#include "runner/Player.h"
#include "runner/machines/TriggerMachine.h"

namespace lip {

LIP_REGISTER_COMPONENT(FacialEnd)

FacialEnd* FacialEnd::instance = nullptr;

void FacialEnd::Start() { instance = this; }

void FacialEnd::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void FacialEnd::OnObjectTrigger(Collider* col, TriggerMachine* machine) {
    if (!machine || machine->actionId != "Apply") return;
    GameManager* gm = GameManager::instance;
    if (CollactableData* item = LipstickOf(col)) {
        listOfLipsticks.push_back(item);
        Player* runner = gm ? gm->CurrentPlayer.Get() : nullptr;
        const int carried = runner ? static_cast<int>(runner->collectedItems.size()) : 0;
        const int toCome = carried - currentLipstic_;
        if (toCome >= 1) Time::SetTimeScale(static_cast<float>(toCome));
        if (Time::timeScale() <= 1.0f) Time::SetTimeScale(1.0f);
        if (Time::timeScale() >= 5.0f) Time::SetTimeScale(5.0f);
        if (currentLipstic_ >= carried - 5) Time::SetTimeScale(1.0f);
        currentLipstic_ += 1;
    }
    if (Player* runner = RunnerOf(col)) {
        // The lipstick carried at the runner's own position meets the zone no earlier than the runner does: take
        // in whatever is still carried before the count goes to the game manager.
        for (const Ref<CollactableData>& ref : runner->collectedItems) {
            CollactableData* item = ref.Get();
            if (!item || !item->isAttached || !item->gameObject()->activeInHierarchy()) continue;
            bool entered = false;
            for (const Ref<CollactableData>& seen : listOfLipsticks) entered = entered || seen.Get() == item;
            if (entered) continue;
            listOfLipsticks.push_back(item);
            currentLipstic_ += 1;
        }
        Time::SetTimeScale(1.0f);
        runner->SetEnabled(false);
        StartRoutine(EndSequence());
    }
}

void FacialEnd::Update() {
    if (isInProgress) return;
    CollactableData* next = nullptr;
    for (const Ref<CollactableData>& ref : listOfLipsticks) {
        CollactableData* item = ref.Get();
        if (item && item->gameObject()->activeInHierarchy()) {
            next = item;
            break;
        }
    }
    if (!next) return;
    isInProgress = true;
    if (GameManager* gm = GameManager::instance) gm->globalStop = true;
    next->SetEnabled(false);
    if (!lipstickPoint) return;
    GameObject* go = next->gameObject();
    Ref<FacialEnd> self(this);
    Ref<GameObject> lipstick(go);
    Ref<CollactableData> data(next);
    TweenChain::Move(go, lipstickPoint->transform()->position(), 0.5f).SetOnComplete([self, lipstick, data] {
        if (self) self->OnReached(lipstick.Get(), data.Get());
    });
    TweenChain::Rotate(go, lipstickPoint->transform()->localEulerAngles(), 0.2f).SetShortest(true);
}

void FacialEnd::OnReached(GameObject* /*colObj*/, CollactableData* cData) {
    if (facialController) facialController->SetEnabled(true);
    currentX_ += 1;
    if (textX) textX->text = std::to_string(currentX_) + "X";
    if (lipsEffect) lipsEffect->SetActive(true);
    if (textXAnim) textXAnim->SetTrigger("Action");
    if (cData && facialController) facialController->ApplyLipstic(cData);
}

Routine FacialEnd::EndSequence() {
    if (facialController) facialController->LoopTheFacial();
    if (GameManager* gm = GameManager::instance) gm->OnFinish(pointToLoadMoney.Get(), currentLipstic_);
    PlaySound(eSoundClipType::girlkiss);
    co_await WaitForSeconds(2.0);
    PlaySound(eSoundClipType::girllaugh);
    if (finishEffect) finishEffect->SetActive(true);
}

}  // namespace lip
