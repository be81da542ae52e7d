#pragma once
// The one component that talks to the ad network. The settings decide whether ads run at all; when they do it
// starts the network with the app key, keeps an interstitial loaded with a growing back-off, shows interstitials
// and rewarded videos for the bridge, reports rewards back to it and tracks the banner. It survives scene loads;
// a second one arriving with a later scene removes its own object, so the network's events are handled once.
#include <string>
#include <vector>

#include "platform/ads/AdNetwork.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"

namespace lip {

class VexoMediation : public Component {
    LIP_COMPONENT(VexoMediation, Component)
public:
    static VexoMediation* instance;

    bool disableAds = false;
    bool isLastInterstitialFailed = false;
    bool isBannerVisible = false;
    AdBannerPosition bannerPosition = AdBannerPosition::Bottom;
    float lastCalledEventTime = 0;  // game time of the last back-off load
    int extraTime = 1;              // the next back-off load waits extraTime x 5 s; never reset

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    // For the bridge.
    void ShowInterstitialAd();
    void ShowRewardedAd();
    void ShowBanner();
    void DestroyBannerAd();
    bool IsBannerVisible() const { return isBannerVisible; }

    // The settings notification: decides whether ads run, and starts the network when they do.
    void ServerCallBack(const std::string& text);
    void StartAds();
    void LoadInterstital();

    // A debug panel of five buttons straight on the network, for a GUI pass; nothing calls it.
    void OnGUI2();
    struct DebugButton {
        const char* caption;
        Rect fraction;  // x and width of the screen width, y and height of the screen height, from the top-left
    };
    static const std::vector<DebugButton>& DebugButtons();

    static void Describe(Fields<VexoMediation>& f) {
        f.Field("disableAds", &VexoMediation::disableAds)
            .Field("isLastInterstitialFailed", &VexoMediation::isLastInterstitialFailed)
            .Field("isBannerVisible", &VexoMediation::isBannerVisible)
            .Field("bannerPosition", &VexoMediation::bannerPosition)
            .Field("lastCalledEventTime", &VexoMediation::lastCalledEventTime)
            .Field("extraTime", &VexoMediation::extraTime);
    }

private:
    void SubscribeNetworkEvents();
    void UnsubscribeNetworkEvents();

    void OnSdkInitializationCompleted();
    void OnImpressionDataReady(const AdImpressionData& data);
    void OnRewardedVideoOpened(const AdInfo& info);
    void OnRewardedVideoClosed(const AdInfo& info);
    void OnRewardedVideoAvailable(const AdInfo& info);
    void OnRewardedVideoUnavailable();
    void OnRewardedVideoShowFailed(const AdError& error, const AdInfo& info);
    void OnRewardedVideoRewarded(const AdPlacement& placement, const AdInfo& info);
    void OnRewardedVideoClicked(const AdPlacement& placement, const AdInfo& info);
    void OnInterstitialReady(const AdInfo& info);
    void OnInterstitialLoadFailed(const AdError& error);
    void OnInterstitialOpened(const AdInfo& info);
    void OnInterstitialClicked(const AdInfo& info);
    void OnInterstitialShowSucceeded(const AdInfo& info);
    void OnInterstitialShowFailed(const AdError& error, const AdInfo& info);
    void OnInterstitialClosed(const AdInfo& info);
    void OnBannerLoaded(const AdInfo& info);
    void OnBannerLoadFailed(const AdError& error);
    void OnBannerClicked(const AdInfo& info);
    void OnBannerScreenPresented(const AdInfo& info);
    void OnBannerScreenDismissed(const AdInfo& info);
    void OnBannerLeftApplication(const AdInfo& info);

    int settingsToken_ = 0;
    AdNetwork* network_ = nullptr;  // whose events this component is subscribed to
    std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace lip
