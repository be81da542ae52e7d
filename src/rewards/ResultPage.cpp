#include "rewards/ResultPage.h"

#include "game/GameData.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"
#include "rewards/CurrencyAnimation.h"

namespace lip {

LIP_REGISTER_COMPONENT(ResultPage)

ResultPage* ResultPage::instance = nullptr;

namespace {
// Amounts below 100 get one leading zero, so the two figures keep their width.
std::string Padded(int v) { return v < 100 ? "0" + std::to_string(v) : std::to_string(v); }
}  // namespace

void ResultPage::Awake() { instance = this; }

void ResultPage::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ResultPage::Start() { lastFillAmount_ = Prefs::GetFloat(GameKeys::GiftValue, 0.0f); }

void ResultPage::Update() {
    if (isFinishedGiftBar_) return;
    if (progressiveValue < percentage_) {
        progressiveValue += percentage_ * Time::deltaTime() * 0.5f;
    } else {
        progressiveValue = percentage_;
        isFinishedGiftBar_ = true;
        Prefs::SetFloat(GameKeys::GiftValue, percentage_ / 100.0f + lastFillAmount_);
    }
    if (giftbar) {
        giftbar->SetFillAmount(lastFillAmount_ + progressiveValue / 100.0f);
        if (textBarPercentage)
            textBarPercentage->text = std::to_string(static_cast<int>(giftbar->fillAmount() * 100.0f)) + "%";
    }
}

void ResultPage::Open() {
    SetGiftAmount(percentage_, money_);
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
    if (!claimType_.empty()) return;
    claimType_ = val == 1 ? "1X" : "2X";
    GameObject* from = val == 1 ? claim1XStartPoint.Get() : claim2XStartPoint.Get();
    if (currencyAnimation && from) currencyAnimation->StartAnimation(money_ * val, from, false);
}

void ResultPage::ButtonClose() {
    if (claimType_.empty()) gameObject()->SetActive(false);
}

void ResultPage::FinishedCurrencyAnimationByDelay() { Invoke("FinishedCurrencyAnimation", 1.0f); }

void ResultPage::FinishedCurrencyAnimation() {
    if (claimType_.empty()) return;
    gameObject()->SetActive(false);
    claimType_.clear();
    if (Prefs::GetFloat(GameKeys::GiftValue, 0.0f) < 1.0f)
        if (Scene* s = SceneManager::GetActiveScene()) SceneManager::LoadScene(s->name);
}

void ResultPage::UpdateCurrencyTextAs(const std::string& val) {
    if (textCoins) textCoins->text = val;
}

}  // namespace lip
