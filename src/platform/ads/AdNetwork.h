#pragma once
// The ad-mediation service as the game's ad adapter sees it: interstitials, rewarded videos and banners behind one
// agent, with events. Events always arrive on the main thread, in a frame after the call that caused them, never
// inside it. The desktop and test implementation is SimulatedAdNetwork.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/FieldCodec.h"

namespace lip {

enum class AdBannerPosition { Top, Bottom };
template <>
struct EnumNames<AdBannerPosition> {
    static constexpr bool defined = true;
    static constexpr std::string_view names[] = {"Top", "Bottom"};
};
enum class AdBannerSize { Banner };  // the standard 320 x 50 strip

std::string_view ToString(AdBannerPosition p);

// What the network says about an ad; only its text form is used, in logs.
struct AdInfo {
    std::string adUnit;  // "interstitial", "rewarded_video", "banner"
    std::string adNetwork;
    std::string instanceId;
    std::string ToString() const;
};

struct AdError {
    int code = 0;
    std::string description;
    std::string ToString() const;
};

struct AdPlacement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
    std::string ToString() const;
};

struct AdImpressionData {
    std::string adUnit;
    std::string adNetwork;
    double revenue = 0;
    std::string ToString() const;
    std::string allData() const;  // every member, as JSON text
};

// A list of listeners called in the order they were added. Raising walks a copy, so a listener may add or remove
// listeners while it runs.
template <class... Args>
class AdEvent {
public:
    using Listener = std::function<void(Args...)>;
    int Add(Listener l) {
        listeners_.emplace_back(nextToken_, std::move(l));
        return nextToken_++;
    }
    void Remove(int token) {
        std::erase_if(listeners_, [token](const auto& e) { return e.first == token; });
    }
    void Raise(Args... args) const {
        auto snapshot = listeners_;
        for (const auto& [token, l] : snapshot)
            if (l) l(args...);
    }
    size_t size() const { return listeners_.size(); }
    void Clear() { listeners_.clear(); }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextToken_ = 1;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    // The agent every caller uses: the one installed with Use, else the current engine's simulated network.
    static AdNetwork& Agent();
    // The network must outlive its use; null goes back to the built-in one.
    static void Use(AdNetwork* network);

    // A self-check of the integration; writes its findings to the log.
    virtual void ValidateIntegration() = 0;
    virtual std::string PluginVersion() const = 0;
    virtual void Init(const std::string& appKey) = 0;
    virtual void OnApplicationPause(bool paused) = 0;

    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo() = 0;

    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial() = 0;
    virtual void LoadInterstitial() = 0;

    virtual void LoadBanner(AdBannerSize size, AdBannerPosition position) = 0;
    virtual void DestroyBanner() = 0;

    // Draws whatever the network has on screen, during the immediate-mode GUI pass.
    virtual void DrawOverlay() {}

    AdEvent<> onSdkInitializationCompleted;
    AdEvent<const AdImpressionData&> onImpressionDataReady;

    AdEvent<const AdInfo&> onRewardedVideoOpened;
    AdEvent<const AdInfo&> onRewardedVideoClosed;
    AdEvent<const AdInfo&> onRewardedVideoAvailable;
    AdEvent<> onRewardedVideoUnavailable;
    AdEvent<const AdError&, const AdInfo&> onRewardedVideoShowFailed;
    AdEvent<const AdPlacement&, const AdInfo&> onRewardedVideoRewarded;
    AdEvent<const AdPlacement&, const AdInfo&> onRewardedVideoClicked;

    AdEvent<const AdInfo&> onInterstitialReady;
    AdEvent<const AdError&> onInterstitialLoadFailed;
    AdEvent<const AdInfo&> onInterstitialOpened;
    AdEvent<const AdInfo&> onInterstitialClicked;
    AdEvent<const AdInfo&> onInterstitialShowSucceeded;
    AdEvent<const AdError&, const AdInfo&> onInterstitialShowFailed;
    AdEvent<const AdInfo&> onInterstitialClosed;

    AdEvent<const AdInfo&> onBannerLoaded;
    AdEvent<const AdError&> onBannerLoadFailed;
    AdEvent<const AdInfo&> onBannerClicked;
    AdEvent<const AdInfo&> onBannerScreenPresented;
    AdEvent<const AdInfo&> onBannerScreenDismissed;
    AdEvent<const AdInfo&> onBannerLeftApplication;
};

}  // namespace lip
