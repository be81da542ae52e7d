#include "runner/FacialEnd.h"

#include <string>

#include "game/GameManager.h"
#include "game/ScreenFollow.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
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
    if (CollactableData* item = LipstickOf(col); item && !HasEntered(item)) {
        listOfLipsticks.push_back(item);
        Hold(item);
        Player* runner = gm ? gm->CurrentPlayer.Get() : nullptr;
        const int carried = runner ? static_cast<int>(runner->collectedItems.size()) : 0;
        const int toCome = carried - currentLipstic_;
        if (toCome >= 1) Time::SetTimeScale(static_cast<float>(toCome));
        if (Time::timeScale() <= 1.0f) Time::SetTimeScale(1.0f);
        if (Time::timeScale() >= 5.0f) Time::SetTimeScale(5.0f);
        if (currentLipstic_ >= carried - 5) Time::SetTimeScale(1.0f);
        currentLipstic_ += 1;
    }
    if (Player* runner = RunnerOf(col); runner && !runnerArrived_) {
        runnerArrived_ = true;
        // The lipstick carried at the runner's own position meets the zone no earlier than the runner does: take
        // in whatever is still carried before the count goes to the game manager.
        for (const Ref<CollactableData>& ref : runner->collectedItems) {
            CollactableData* item = ref.Get();
            if (!item || !item->isAttached || !item->gameObject()->activeInHierarchy() || HasEntered(item)) continue;
            listOfLipsticks.push_back(item);
            Hold(item);
            currentLipstic_ += 1;
        }
        Time::SetTimeScale(1.0f);
        runner->SetEnabled(false);
        if (moneyTagOffset != Vector3::Zero()) tagRestOffset_ = MoveMoneyTag(runner, moneyTagOffset);
        StartRoutine(EndSequence());
    }
}

bool FacialEnd::HasEntered(const CollactableData* item) const {
    for (const Ref<CollactableData>& seen : listOfLipsticks)
        if (seen.Get() == item) return true;
    return false;
}

void FacialEnd::Hold(CollactableData* item) {
    // Off the line and out of the carrier, it waits where it entered: the line moves on between applications, and
    // a lipstick still following it would run on through the head and be counted again on its way back.
    item->SetEnabled(false);
    item->transform()->SetParent(transform(), true);
}

bool FacialEnd::AllApplied() const {
    if (isInProgress) return false;
    for (const Ref<CollactableData>& ref : listOfLipsticks)
        if (const CollactableData* item = ref.Get(); item && item->gameObject()->activeInHierarchy()) return false;
    return true;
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
    GameObject* go = next->gameObject();
    if (!lipstickPoint) {
        // Without the point there is nowhere to fly to: count and apply it where it is, so the level still ends.
        if (!missingPointLogged_) {
            missingPointLogged_ = true;
            Log::Error("FacialEnd: " + gameObject()->Path() + " has no lipstickPoint; lipsticks are applied where they stand");
        }
        OnReached(go, next);
        return;
    }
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
    // The page and the leaderboard come once every lipstick that arrived has been applied, so the count they
    // show is the whole line.
    co_await WaitUntil([this] { return AllApplied(); });
    // Back over the runner for the payout, seen from the finish camera.
    if (GameManager* gm = GameManager::instance; gm && moneyTagOffset != Vector3::Zero())
        MoveMoneyTag(gm->CurrentPlayer.Get(), tagRestOffset_);
    if (GameManager* gm = GameManager::instance) gm->OnFinish(pointToLoadMoney.Get(), currentLipstic_);
    PlaySound(eSoundClipType::girlkiss);
    co_await WaitForSeconds(2.0);
    PlaySound(eSoundClipType::girllaugh);
    if (finishEffect) finishEffect->SetActive(true);
}

Vector3 FacialEnd::MoveMoneyTag(Player* runner, Vector3 offset) {
    GameObject* tag = runner ? runner->moneyTag.Get() : nullptr;
    ScreenFollow* follow = tag ? tag->GetComponent<ScreenFollow>() : nullptr;
    if (!follow) return offset;
    const Vector3 from = follow->worldOffset;
    Ref<ScreenFollow> ref(follow);
    TweenChain::Value(tag, 0.0f, 1.0f, 0.3f, [ref, from, offset](float k) {
        if (ScreenFollow* f = ref.Get()) f->worldOffset = from + (offset - from) * k;
    }).SetEase(EaseType::easeOutCubic);
    return from;
}

}  // namespace lip
