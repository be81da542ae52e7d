#pragma once
// The gift page. Each completed level earns one gift: its first showing afterwards fills the bar by `percentage`
// points over about 2 s and stores the fill under "GiftValue", unclamped, so it survives restarts; and one claim
// pays `money`, or twice that through a rewarded video, with a coin batch. Without a level completed since the last
// claim the page only shows the bar. A full bar turns the claim into the big gift (`kFullBarMoney`, doubled by the
// video) and the bar starts again from what ran over. 1 s after the coins land the page closes and the scene
// reloads.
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

    static constexpr int kFullBarMoney = 500;

    // A level was completed: the next showing fills the bar once and allows one claim.
    static void GrantLevelGift();

    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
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
    // A completed level's claim is waiting.
    static bool claimDue();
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
    void Pay(int val);
    void ShowClaims(bool shown);

    float lastFillAmount_ = 0;
    int money_ = 100;
    std::string claimType_;
    float percentage_ = 20;
    bool isFinishedGiftBar_ = false;
};

}  // namespace lip
