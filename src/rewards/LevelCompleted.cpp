/*
 * Drives the page from level end to hand-over: Start counts up the level's money, Update lights
 * the zone under the needle, and a claim goes from ButtonClaim through the video to CallBackVideo.
 * NearestZone serves both the glow and the multiplier, so both rest on the same test. rewardType_
 * marks a claim in progress, and DisableAndContinue leaves the page by the same route as the
 * no-thanks button.
 */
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
    CountUp(0, currentMoney);
    // The resting colours are saved before any glow, since Update mixes from them and not from the
    // current colour, which would whiten a zone further each time. An empty zone gets a white
    // placeholder so the indexes stay in step.
    zoneColours_.clear();
    for (const Ref<Image>& z : zones) zoneColours_.push_back(z ? z->color : Color::White());
    if (Random::Range(1, 101) > 50) VexoBridge::ShowInterstitialRewardedVideo([] {});
    else VexoBridge::ShowInterstialAd();
    if (buttonGet) buttonGet->SetActive(false);
    Invoke("EnableNoThanks", kNoThanksDelay);
}

void LevelCompleted::CountUp(int from, int to) {
    if (!textGetMoney) return;
    // An older count is stopped first, or two tweens would write to the same label.
    countUp_.Cancel();
    textGetMoney->text = std::to_string(from);
    Ref<Text> shown = textGetMoney;
    countUp_ = TweenChain::Value(gameObject(), static_cast<float>(from), static_cast<float>(to), kCountUpTime,
                                 [shown](float v) {
                                     if (shown) shown->text = std::to_string(static_cast<int>(std::lround(v)));
                                 });
}

int LevelCompleted::NearestZone() const {
    if (!needle) return -1;
    // Local positions are compared, so the distances mean something only if the needle and markers
    // share a parent space.
    const Vector3 at = needle->transform()->localPosition();
    int nearest = -1;
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < xPoints.size(); ++i) {
        if (!xPoints[i]) continue;
        float d = (xPoints[i]->transform()->localPosition() - at).Magnitude();
        if (d < best) {  // strictly nearer: on a tie the earlier marker stays
            best = d;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

void LevelCompleted::Update() {
    const int lit = NearestZone();
    if (lit == litZone_) return;
    litZone_ = lit;
    for (size_t i = 0; i < zones.size() && i < zoneColours_.size(); ++i) {
        Image* zone = zones[i].Get();
        if (!zone) continue;
        const bool on = static_cast<int>(i) == lit;
        const Color c = zoneColours_[i];
        // A channel at 0.2 goes to 0.2 + 0.8 * 0.45 = 0.56; alpha is left alone.
        zone->color = on ? Color{MathUtil::Lerp(c.r, 1, kZoneGlow), MathUtil::Lerp(c.g, 1, kZoneGlow),
                                 MathUtil::Lerp(c.b, 1, kZoneGlow), c.a}
                         : c;
    }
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
    // With 40 earned and a multiplier of 3, 80 goes to the coins, while the label runs from 40 to
    // 120.
    currentMoney = currentMoney * (m - 1);
    Claim2X(currentMoney);
    // The amount shown counts up to what the level now pays in all.
    CountUp(earned, earned * m);
    Invoke("DisableAndContinue", kContinueDelay);
    if (buttonGet) buttonGet->SetActive(false);
    if (buttonClaim) buttonClaim->SetActive(false);
    rewardType_.clear();
    // A claim made within the first 3 s would otherwise see the no-thanks button come back after
    // it was hidden.
    CancelInvoke("EnableNoThanks");
}

int LevelCompleted::GetClaimPoint() {
    // The needle is stopped before it is measured. The marker's name chooses 3 or 5; another name,
    // or no marker at all, gives 2.
    if (needleAnimator) needleAnimator->SetEnabled(false);
    const int nearest = NearestZone();
    if (nearest < 0) return 2;
    const std::string& name = xPoints[static_cast<size_t>(nearest)]->gameObject()->name;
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
        // atPoint counts only when there is no GameManager, and its position is used without
        // projection.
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
