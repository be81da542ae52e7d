/*
 * Keeps the gift page's progress in Prefs, so a due fill or claim outlives a scene reload.
 * GrantLevelGift raises two flags; OnEnable reads them, Update spends the fill flag when the bar
 * arrives, and Pay spends the claim flag. claimType_ is set from payment until
 * FinishedCurrencyAnimation, and meanwhile it blocks both a second claim and the close button.
 */
#include "rewards/ResultPage.h"

#include "game/GameData.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"
#include "rewards/CurrencyAnimation.h"
#include "services/VexoBridge.h"

namespace lip {

LIP_REGISTER_COMPONENT(ResultPage)

ResultPage* ResultPage::instance = nullptr;

namespace {
// Amounts below 100 get one leading zero, so the two figures keep their width.
std::string Padded(int v) { return v < 100 ? "0" + std::to_string(v) : std::to_string(v); }
}  // namespace

void ResultPage::Awake() { instance = this; }

void ResultPage::OnDestroy() {
    // A newer page may have taken over instance, so only the current holder clears it.
    if (instance == this) instance = nullptr;
}

void ResultPage::GrantLevelGift() {
    Prefs::SetInt(GameKeys::GiftFillDue, 1);
    Prefs::SetInt(GameKeys::GiftClaimDue, 1);
}

bool ResultPage::claimDue() { return Prefs::GetInt(GameKeys::GiftClaimDue, 0) != 0; }

void ResultPage::OnEnable() {
    lastFillAmount_ = Prefs::GetFloat(GameKeys::GiftValue, 0.0f);
    progressiveValue = 0;
    // Only a completed level's first showing fills the bar; any other just shows where it stands.
    isFinishedGiftBar_ = Prefs::GetInt(GameKeys::GiftFillDue, 0) == 0;
    if (isFinishedGiftBar_ && giftbar) {
        giftbar->SetFillAmount(lastFillAmount_);
        if (textBarPercentage) textBarPercentage->text = std::to_string(static_cast<int>(lastFillAmount_ * 100.0f)) + "%";
    }
    ShowClaims(claimDue());
}

void ResultPage::ShowClaims(bool shown) {
    if (claim1XStartPoint) claim1XStartPoint->SetActive(shown);
    if (claim2XStartPoint) claim2XStartPoint->SetActive(shown);
}

void ResultPage::Update() {
    if (isFinishedGiftBar_) return;
    if (progressiveValue < percentage_) {
        // Half of percentage_ is added per second, so the time is the same for any size: 20 points
        // climb at 10 a second.
        progressiveValue += percentage_ * Time::deltaTime() * 0.5f;
    } else {
        progressiveValue = percentage_;
        isFinishedGiftBar_ = true;
        // From 0.9, 20 points store about 1.1, and the excess is kept for Pay. The fill flag is
        // cleared only now, so a page closed halfway fills again from the old value next time.
        Prefs::SetFloat(GameKeys::GiftValue, percentage_ / 100.0f + lastFillAmount_);
        Prefs::SetInt(GameKeys::GiftFillDue, 0);
        if (Prefs::GetFloat(GameKeys::GiftValue, 0.0f) >= 1.0f) SetGiftAmount(percentage_, kFullBarMoney);
    }
    if (giftbar) {
        giftbar->SetFillAmount(lastFillAmount_ + progressiveValue / 100.0f);
        if (textBarPercentage)
            textBarPercentage->text = std::to_string(static_cast<int>(giftbar->fillAmount() * 100.0f)) + "%";
    }
}

void ResultPage::Open() {
    const bool full = Prefs::GetFloat(GameKeys::GiftValue, 0.0f) >= 1.0f;
    // The amounts are settled before the page is activated. A full bar here is one left from an
    // earlier showing; one filled during this showing is caught in Update.
    SetGiftAmount(percentage_, full ? kFullBarMoney : money_);
    if (textCoins) textCoins->text = std::to_string(GameData::GetCoins());
    gameObject()->SetActive(true);
}

void ResultPage::SetGiftAmount(float percentageValue, int moneyValue) {
    percentage_ = percentageValue;
    money_ = moneyValue;
    if (textBonusMoney) textBonusMoney->text = Padded(2 * money_);
    if (textDefaultMoney) textDefaultMoney->text = Padded(money_);
}

void ResultPage::ButtonClaim(int val) {
    if (!claimType_.empty() || !claimDue()) return;
    if (val == 1 || Application::isEditor()) {
        Pay(val);
        return;
    }
    // Twice the gift is paid for by a rewarded video watched to the end.
    Ref<ResultPage> self(this);
    VexoBridge::ShowRewardedVideo([self, val] {
        if (self) self->Pay(val);
    });
}

void ResultPage::Pay(int val) {
    // Checked again, since the video takes time and its callback could come after another claim
    // has paid.
    if (!claimType_.empty() || !claimDue()) return;
    claimType_ = val == 1 ? "1X" : "2X";
    // The claim is used up before the coins fly, so leaving during the flight does not bring it
    // back.
    Prefs::SetInt(GameKeys::GiftClaimDue, 0);
    const float fill = Prefs::GetFloat(GameKeys::GiftValue, 0.0f);
    if (fill >= 1.0f) {
        // The big gift opens; the bar starts again from what ran over.
        money_ = kFullBarMoney;
        // A fill of 1.1 pays 500, or 1000 when doubled, and leaves about 0.1.
        Prefs::SetFloat(GameKeys::GiftValue, fill - 1.0f);
    }
    ShowClaims(false);
    GameObject* from = val == 1 ? claim1XStartPoint.Get() : claim2XStartPoint.Get();
    if (currencyAnimation && from) currencyAnimation->StartAnimation(money_ * val, from, false);
}

void ResultPage::ButtonClose() {
    if (claimType_.empty()) gameObject()->SetActive(false);
}

void ResultPage::FinishedCurrencyAnimationByDelay() { Invoke("FinishedCurrencyAnimation", 1.0f); }

void ResultPage::FinishedCurrencyAnimation() {
    // Without a payment there is nothing to finish, so a stray call neither hides the page nor
    // reloads the scene.
    if (claimType_.empty()) return;
    gameObject()->SetActive(false);
    claimType_.clear();
    if (Scene* s = SceneManager::GetActiveScene()) SceneManager::LoadScene(s->name);
}

void ResultPage::UpdateCurrencyTextAs(const std::string& val) {
    if (textCoins) textCoins->text = val;
}

}  // namespace lip
