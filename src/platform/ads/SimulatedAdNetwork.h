#pragma once
// An ad network that serves made-up ads, for the desktop build and for tests. It behaves like a real mediation
// service where the game can tell: loads take time (latency, on the real clock) and may find no ad (fill rate),
// failures can be injected, and every event arrives on the main thread in a later frame. In a window an
// interstitial or a rewarded video covers the screen with "Advertisement", a countdown and a close button, and a
// banner is a strip at the top or bottom. A rewarded video pays only when watched to the end. Loads asked for
// before the network has started wait for the start.
//
// Every engine owns one as its built-in ad network (its ads service); it advances at the start of each frame and
// draws its overlay in the GUI phase, before the window's GUI pass closes it, so the overlay covers the components'
// GUI. One made by hand (tests) joins the current engine on first use.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdNetwork.h"
#include "platform/core/Engine.h"

namespace lip {

struct AdNetworkSettings {
    double fill = 1.0;          // chance that a load finds an ad, 0 to 1
    double latency = 0.5;       // real seconds a load or the start-up takes
    double videoSeconds = 5.0;  // a rewarded video's length
    double interstitialSeconds = 3.0;
    bool autoClose = false;     // close each ad when its countdown ends (headless runs: nobody clicks)
    uint32_t seed = 1;          // the fill draws are repeatable
};

enum class AdFailure { InterstitialLoad, InterstitialShow, RewardedLoad, RewardedShow, BannerLoad };
const char* ToString(AdFailure kind);

class SimulatedAdNetwork final : public AdNetwork, public EngineSystem {
public:
    enum class Showing { None, Interstitial, RewardedVideo };

    static constexpr ServiceSlot kServiceSlot = ServiceSlot::Ads;

    SimulatedAdNetwork() = default;
    // The engine's own network, created with it.
    explicit SimulatedAdNetwork(Engine& owner);
    ~SimulatedAdNetwork() override = default;
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

    // "fill=0.8,latency=2" (either key may be left out). False with the reason when the text is malformed or a
    // value is out of range (fill 0 to 1, latency 0 to 600 seconds); `out` is then unchanged.
    static bool ParseSettings(std::string_view text, AdNetworkSettings& out, std::string* error);
    void Configure(const AdNetworkSettings& settings);
    const AdNetworkSettings& settings() const { return settings_; }
    void SetFill(double fill) { settings_.fill = fill; }
    void SetLatency(double seconds) { settings_.latency = seconds; }
    // The next `times` attempts of that kind fail whatever the fill.
    void FailNext(AdFailure what, int times = 1);
    // Sees every attempt's outcome (true: an ad was found or shown) and may replace it: a recording keeps them, a
    // replay gives back the recorded ones.
    std::function<bool(AdFailure kind, bool ok)> outcomeFilter;

    void ValidateIntegration() override;
    std::string PluginVersion() const override { return "1.0.0-simulated"; }
    void Init(const std::string& appKey) override;
    void OnApplicationPause(bool paused) override;
    bool IsRewardedVideoAvailable() const override { return rewardedAvailable_; }
    void ShowRewardedVideo() override;
    bool IsInterstitialReady() const override { return interstitialReady_; }
    void ShowInterstitial() override;
    void LoadInterstitial() override;
    void LoadBanner(AdBannerSize size, AdBannerPosition position) override;
    void DestroyBanner() override;
    void DrawOverlay() override;

    // What the player does with the overlay.
    void CloseAd();
    void ClickAd();

    bool initialized() const { return initialized_; }
    bool paused() const { return paused_; }
    Showing showing() const { return showing_; }
    double remainingSeconds() const { return remaining_; }
    bool bannerVisible() const { return bannerVisible_; }
    // The banner strip's height in pixels on a screen this wide: the standard 320 x 50 strip across the width.
    static float BannerHeight(float screenWidth) { return std::max(40.0f, screenWidth * 50.0f / 320.0f); }
    AdBannerPosition bannerPosition() const { return bannerPosition_; }
    // Every request made of the network, in order: "Init:<key>", "LoadInterstitial", "ShowInterstitial",
    // "ShowRewardedVideo", "LoadBanner:top|bottom", "DestroyBanner", "Pause:true|false".
    const std::vector<std::string>& calls() const { return calls_; }
    size_t pendingEvents() const { return queue_.size(); }

    // Delivers due events and runs the countdown; the engine calls it at the start of each frame.
    void Advance();
    void OnInput() override { Advance(); }
    void OnGui() override { DrawOverlay(); }

private:
    struct Pending {
        double due;       // real seconds
        int64_t frame;    // queued in this frame; delivered in a later one
        std::function<void()> fire;
    };
    void Attach();
    void Later(double delay, std::function<void()> fire);
    bool Draw(AdFailure kind);
    bool DrawOwn(AdFailure kind);
    void LoadRewarded();
    void StartInterstitialLoad();
    void StartBannerLoad(int generation, AdBannerPosition position);
    void EndOfVideo();
    AdInfo Info(const char* unit) const;
    void Impression(const char* unit);
    static double Now();
    static int64_t Frame();

    AdNetworkSettings settings_;
    std::mt19937 rng_{1};
    std::vector<Pending> queue_;
    std::vector<int> failures_ = std::vector<int>(5, 0);
    std::vector<std::string> calls_;
    bool initializing_ = false;
    bool initialized_ = false;
    bool paused_ = false;
    bool interstitialWaiting_ = false;  // asked for before the start
    bool bannerWaiting_ = false;
    bool interstitialLoading_ = false;
    bool interstitialReady_ = false;
    bool rewardedLoading_ = false;
    bool rewardedAvailable_ = false;
    Showing showing_ = Showing::None;
    double remaining_ = 0;
    bool rewardPaid_ = false;
    double lastTick_ = -1;
    bool bannerVisible_ = false;
    AdBannerPosition bannerPosition_ = AdBannerPosition::Bottom;
    int bannerGeneration_ = 0;
    int impressions_ = 0;
    bool owned_ = false;  // an engine's service, never attached by hand
};

}  // namespace lip
