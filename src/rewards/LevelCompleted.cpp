#include "rewards/LevelCompleted.h"

#include <cmath>
#include <limits>

#include "game/GameData.h"
#include "game/GameManager.h"
#include "minigame/SubGameManager.h"
#include "platform/app/Application.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/motion/TweenChain.h"
#include "rewards/CurrencyAnimation.h"
#include "services/VexoBridge.h"

namespace lip {

LIP_REGISTER_COMPONENT(LevelCompleted)

void LevelCompleted::Start() {
    if (textCoins) textCoins->text = std::to_string(GameData::GetCoins());
    if (GameManager* gm = GameManager::instance) currentMoney = gm->currentMoney;
    if (textGetMoney) textGetMoney->text = std::to_string(currentMoney);
    if (Random::Range(1, 101) > 50) VexoBridge::ShowInterstitialRewardedVideo([] {});
    else VexoBridge::ShowInterstialAd();
    if (buttonGet) buttonGet->SetActive(false);
    Invoke("EnableNoThanks", kNoThanksDelay);
}

void LevelCompleted::EnableNoThanks() {
    if (buttonGet) buttonGet->SetActive(true);
}

void LevelCompleted::ButtonClaim() {
    rewardType_ = "Claim2X";
    if (Application::isEditor()) {
        CallBackVideo();
        return;
    }
    Ref<LevelCompleted> self(this);
    VexoBridge::ShowRewardedVideo([self] {
        if (self) self->CallBackVideo();
    });
}

void LevelCompleted::CallBackVideo() {
    if (rewardType_ != "Claim2X") return;
    int m = GetClaimPoint();
    const int earned = currentMoney;
    currentMoney = currentMoney * (m - 1);
    Claim2X(currentMoney);
    // The amount shown counts up to what the level now pays in all.
    if (textGetMoney) {
        Ref<Text> shown = textGetMoney;
        TweenChain::Value(gameObject(), static_cast<float>(earned), static_cast<float>(earned * m), kCountUpTime,
                          [shown](float v) {
                              if (shown) shown->text = std::to_string(static_cast<int>(std::lround(v)));
                          });
    }
    Invoke("DisableAndContinue", kContinueDelay);
    if (buttonGet) buttonGet->SetActive(false);
    if (buttonClaim) buttonClaim->SetActive(false);
    rewardType_.clear();
    CancelInvoke("EnableNoThanks");
}

int LevelCompleted::GetClaimPoint() {
    if (needleAnimator) needleAnimator->SetEnabled(false);
    if (!needle) return 2;
    const Vector3 at = needle->transform()->localPosition();
    RectTransform* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const Ref<RectTransform>& point : xPoints) {
        if (!point) continue;
        float d = (point->transform()->localPosition() - at).Magnitude();
        if (d < best) {  // strictly nearer: on a tie the earlier marker stays
            best = d;
            nearest = point.Get();
        }
    }
    if (!nearest) return 2;
    const std::string& name = nearest->gameObject()->name;
    if (name == "Point3") return 3;
    if (name == "Point5") return 5;
    return 2;
}

void LevelCompleted::Claim2X(int money) {
    Vector3 start{};
    if (GameManager* gm = GameManager::instance) {
        Vector3 world = gm->GetLastMoneyPoint()->transform()->position();
        start = cam ? cam->WorldToScreenPoint(world) : world;
    } else if (atPoint) {
        start = atPoint->transform()->position();
    }
    if (currencyAnimFinish) currencyAnimFinish->StartAnimation(money, start, true);
}

void LevelCompleted::ButtonGetOnly() {
    if (GameManager* gm = GameManager::instance) gm->LevelCompletedEnd();
    else if (SubGameManager* mini = SubGameManager::instance) mini->LevelCompletedEnd();
}

void LevelCompleted::DisableAndContinue() { ButtonGetOnly(); }

void LevelCompleted::UpdateCurrency() {
    if (textCoins) textCoins->text = std::to_string(GameData::GetCoins());
}

}  // namespace lip
