#pragma once
// The level-complete page: the saved coins, the level's money, a claim that multiplies the money by the zone under
// a swinging needle for a rewarded video, and a no-thanks button that appears after 3 s. The money itself was
// credited by the end sequence; a claim pays only the bonus on top, once.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/motion/Animator.h"
#include "platform/motion/Tween.h"
#include "platform/ui/Image.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace lip {

class CurrencyAnimation;

class LevelCompleted : public Component {
    LIP_COMPONENT(LevelCompleted, Component)
public:
    static constexpr float kNoThanksDelay = 3.0f;
    static constexpr float kContinueDelay = 1.24f;
    static constexpr float kCountUpTime = 0.8f;

    Ref<Text> textCoins;
    Ref<Text> textGetMoney;
    Ref<RectTransform> needle;
    Ref<Animator> needleAnimator;
    std::vector<Ref<RectTransform>> xPoints;
    int currentMoney = 0;
    Ref<GameObject> buttonGet;
    Ref<GameObject> buttonClaim;
    Ref<CurrencyAnimation> currencyAnimFinish;
    Ref<Camera> cam;
    Ref<GameObject> atPoint;
    // The coloured zones of the bar, one per marker in xPoints, in the same order: the one under the needle lights up.
    std::vector<Ref<Image>> zones;

    static constexpr float kZoneGlow = 0.45f;   // share of white mixed into the lit zone

    void Start() override;
    void Update() override;
    // The marker nearest the needle (ties go to the earlier one), or -1 without a needle or markers.
    int NearestZone() const;

    void ButtonClaim();
    void ButtonGetOnly();
    void UpdateCurrency();
    void Claim2X(int money);

    // The reward callback of a claim; ignored unless a claim is waiting.
    void CallBackVideo();
    int GetClaimPoint();
    const std::string& rewardType() const { return rewardType_; }

    static void Describe(Fields<LevelCompleted>& f) {
        using L = LevelCompleted;
        f.Field("textCoins", &L::textCoins)
            .Field("textGetMoney", &L::textGetMoney)
            .Field("needle", &L::needle)
            .Field("needleAnimator", &L::needleAnimator)
            .Field("xPoints", &L::xPoints)
            .Field("currentMoney", &L::currentMoney)
            .Field("buttonGet", &L::buttonGet)
            .Field("buttonClaim", &L::buttonClaim)
            .Field("currencyAnimFinish", &L::currencyAnimFinish)
            .Field("cam", &L::cam, "the scene's camera: the coins fly from the finish point on screen")
            .Field("atPoint", &L::atPoint)
            .Field("zones", &L::zones)
            .Method("ButtonClaim", &L::ButtonClaim)
            .Method("ButtonGetOnly", &L::ButtonGetOnly)
            .Method("UpdateCurrency", &L::UpdateCurrency)
            .Method("EnableNoThanks", &L::EnableNoThanks)
            .Method("DisableAndContinue", &L::DisableAndContinue)
            .Method("Nothing", &L::Nothing);
    }

private:
    void EnableNoThanks();
    void DisableAndContinue();
    void Nothing() {}

    std::string rewardType_;
    TweenRef countUp_;
    std::vector<Color> zoneColours_;
    int litZone_ = -1;
    void CountUp(int from, int to);
};

}  // namespace lip
