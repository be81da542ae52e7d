#pragma once
// A result page with a gift bar: each showing fills the bar by `percentage` points over about 2 s and stores the
// fill under "GiftValue", unclamped, so it survives restarts. Two claim buttons pay `money` once or twice over
// with a coin batch, once; 1 s after the coins land the page closes, and the scene reloads while the stored fill
// is below 1. A full bar grants nothing more.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace lip {

class CurrencyAnimation;

class ResultPage : public Component {
    LIP_COMPONENT(ResultPage, Component)
public:
    static ResultPage* instance;

    Ref<CurrencyAnimation> currencyAnimation;
    Ref<GameObject> claim2XStartPoint;
    Ref<GameObject> claim1XStartPoint;
    Ref<Image> giftbar;
    float progressiveValue = 0;
    Ref<Text> textBarPercentage;
    Ref<Text> textCoins;
    Ref<Text> textDefaultMoney;
    Ref<Text> textBonusMoney;

    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;

    // Shows the page with its gift and claim amount; the home screen's gift button calls it.
    void Open();
    void SetGiftAmount(float percentageValue, int moneyValue);
    void ButtonClaim(int val);
    // Leaves without claiming; a claim already flying still lands and closes the page itself.
    void ButtonClose();
    void FinishedCurrencyAnimationByDelay();
    void UpdateCurrencyTextAs(const std::string& val);

    const std::string& claimType() const { return claimType_; }
    bool isFinishedGiftBar() const { return isFinishedGiftBar_; }
    float lastFillAmount() const { return lastFillAmount_; }
    int money() const { return money_; }
    float percentage() const { return percentage_; }

    static void Describe(Fields<ResultPage>& f) {
        using R = ResultPage;
        f.Field("currencyAnimation", &R::currencyAnimation)
            .Field("claim2XStartPoint", &R::claim2XStartPoint)
            .Field("claim1XStartPoint", &R::claim1XStartPoint)
            .Field("giftbar", &R::giftbar)
            .Field("progressiveValue", &R::progressiveValue)
            .Field("textBarPercentage", &R::textBarPercentage)
            .Field("textCoins", &R::textCoins)
            .Field("textDefaultMoney", &R::textDefaultMoney)
            .Field("textBonusMoney", &R::textBonusMoney)
            .Method("Open", &R::Open)
            .Method("ButtonClaim", &R::ButtonClaim)
            .Method("ButtonClose", &R::ButtonClose)
            .Method("FinishedCurrencyAnimationByDelay", &R::FinishedCurrencyAnimationByDelay)
            .Method("FinishedCurrencyAnimation", &R::FinishedCurrencyAnimation);
    }

private:
    void FinishedCurrencyAnimation();

    float lastFillAmount_ = 0;
    int money_ = 100;
    std::string claimType_;
    float percentage_ = 20;
    bool isFinishedGiftBar_ = false;
};

}  // namespace lip
