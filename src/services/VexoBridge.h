#pragma once
// The one door from the game to the services layer: paced interstitials, rewarded videos with a stored reward
// callback, the banner, the in-house overlays, toasts and store links. Every forward checks that its target
// component exists and does nothing otherwise. The pacing state is process-wide and outlives scene loads.
#include <functional>
#include <memory>
#include <string>

#include "platform/assets/Sprite.h"
#include "platform/assets/Texture2D.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class VexoBridge : public Component {
    LIP_COMPONENT(VexoBridge, Component)
public:
    static std::string urlPlayStore;  // a package identifier is appended
    static std::string urlAppStore;
    static float lastAdsShownedTime;  // game time of the last request that passed the gate
    static float delayInAds;
    static int firstAdCount;
    static std::function<void()> callBack;
    static int bigAdCount;

    void OnEnable() override;
    void OnDisable() override;

    static void ShowInterstialAd();
    static void ShowInterstialAdOnlyText();
    static void ShowInterstialAdOnlyTextDirect();
    static void ShowAdvanceAd();
    static void ShowRewardedVideo(std::function<void()> cb);
    static void ShowInterstitialRewardedVideo(std::function<void()> cb);
    static void CallBackRewarded();
    static void CallBackIRewarded();
    static void ShowBanner();
    static void HideBanner();
    static bool IsBannerVisible() { return false; }
    static void ShowOpenAd() {}
    static bool IsOpenAdAvailable() { return false; }
    static bool IsAdsDisable() { return false; }
    static void ToastMessage(const std::string& msg);
    static void ShowMoreGames();
    static void ShowExitAds();
    static void HideExitAds();
    static void ShowBigAd();
    static bool IsBigAdVisible();
    static void Rate();
    static void ButtonYouTubeSubscribe();
    // A fresh uncompressed RGBA copy without mips, and a sprite over all of it pivoted at its centre.
    static std::shared_ptr<Sprite> ConvertTextureToSprite(const std::shared_ptr<Texture2D>& texture);

    // Back to the values of a fresh process (tests).
    static void ResetStatics();

private:
    static void GameSettingsFetchNotifies(const std::string& text);
    static void PacedInterstitial();
    int subscription_ = 0;
};

}  // namespace lip
