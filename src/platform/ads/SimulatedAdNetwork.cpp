/*
 * Imitates an ad service locally: loads succeed or fail by the fill rate or by forced failures,
 * and listeners hear of it through events. Requests put callbacks in a timed queue through Later;
 * Advance counts down the ad on screen and fires the callbacks that are due. Ads load only once
 * Init has completed, and interstitial or banner requests made earlier are held until then.
 * showing_ admits one full-screen ad at a time, which DrawOverlay paints together with the button
 * that closes it.
 */
#include "platform/ads/SimulatedAdNetwork.h"

#include <imgui.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/ui/Gui.h"
#include "platform/ui/GuiPass.h"

namespace lip {

namespace {
// Counted from the failed result, after which the new load takes its own latency: with a latency
// of 2 seconds, failed results come about 7 seconds apart.
constexpr double kRewardedRetrySeconds = 5.0;

bool ParseDouble(std::string_view s, double& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be consumed, so "0.5x" fails, and the finite test refuses "inf" and
    // "nan", which from_chars accepts.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool ValidAppKey(const std::string& key) {
    if (key.size() != 9) return false;
    return std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Screen pixels from the top-left to ImGui's units.
ImVec2 ToIm(float x, float y) {
    // At a framebuffer scale of 2, pixel 1080 becomes unit 540. A scale of zero counts as 1, which
    // avoids a division by zero.
    ImVec2 s = ImGui::GetIO().DisplayFramebufferScale;
    return ImVec2(x / (s.x > 0 ? s.x : 1), y / (s.y > 0 ? s.y : 1));
}
// A full-screen ad owns the pointer: taps on it must not reach the UI or the game under it.
void BlockPointer(bool blocked) {
    if (Engine* e = Engine::Current()) e->input().SetPointerBlocked(blocked);
}

}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork(Engine&) : owned_(true) {}

namespace {
const ProvideService<SimulatedAdNetwork> kAdsService{ServiceSlot::Ads};
}  // namespace

bool SimulatedAdNetwork::ParseSettings(std::string_view text, AdNetworkSettings& out, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // Work goes into a copy, so a failure at a later item leaves out unchanged, and keys not named
    // in the text keep the values out came with.
    AdNetworkSettings parsed = out;
    size_t start = 0;
    // The test is <= so that an empty item is still seen: empty text or a trailing comma, as in
    // "fill=0.5,", reaches the missing "=" failure instead of passing.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        std::string_view item = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        size_t eq = item.find('=');
        if (eq == std::string_view::npos) return fail("expected key=value, got \"" + std::string(item) + "\"");
        std::string_view key = item.substr(0, eq), value = item.substr(eq + 1);
        double v;
        if (!ParseDouble(value, v)) return fail("\"" + std::string(value) + "\" is not a number");
        if (key == "fill") {
            if (v < 0 || v > 1) return fail("fill must be from 0 to 1");
            parsed.fill = v;
        } else if (key == "latency") {
            if (v < 0 || v > 600) return fail("latency must be from 0 to 600 seconds");
            parsed.latency = v;
        } else {
            return fail("unknown key \"" + std::string(key) + "\" (fill, latency)");
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    out = parsed;
    return true;
}

void SimulatedAdNetwork::Configure(const AdNetworkSettings& settings) {
    settings_ = settings;
    // Reseeding restarts the random sequence, so the same settings and the same requests give the
    // same fills again.
    rng_.seed(settings.seed);
}

// Counts add up: a call with 1 and another with 2 make the next three draws of that kind fail.
void SimulatedAdNetwork::FailNext(AdFailure what, int times) { failures_[static_cast<size_t>(what)] += times; }

double SimulatedAdNetwork::Now() { return Time::unscaledTime(); }
int64_t SimulatedAdNetwork::Frame() { return Time::frameCount(); }

void SimulatedAdNetwork::Attach() {
    // An instance built for an engine, or already attached to one, must not be added again. The
    // others join the current engine with their first queued event; with no engine the event just
    // stays queued.
    if (owned_ || engine()) return;
    if (Engine* e = Engine::Current()) e->AddSystem(this);
}

void SimulatedAdNetwork::Later(double delay, std::function<void()> fire) {
    Attach();
    // The frame is stored beside the due time so that Advance can hold even a zero delay until a
    // later frame. A negative delay counts as zero.
    queue_.push_back({Now() + std::max(0.0, delay), Frame(), std::move(fire)});
}

bool SimulatedAdNetwork::Draw(AdFailure kind) {
    // The network's own draw runs before the filter, so forced failures and random numbers are
    // used up even when the filter overrules the result.
    const bool ok = DrawOwn(kind);
    return outcomeFilter ? outcomeFilter(kind, ok) : ok;
}

bool SimulatedAdNetwork::DrawOwn(AdFailure kind) {
    // Forced failures come first and cover every kind. Beyond them a show always succeeds, while a
    // load depends on fill: at 0.25 a draw of 0.2 fills and one of 0.25 does not. A fill of 0 or 1
    // uses no random number.
    int& forced = failures_[static_cast<size_t>(kind)];
    if (forced > 0) {
        --forced;
        return false;
    }
    if (kind == AdFailure::InterstitialShow || kind == AdFailure::RewardedShow) return true;
    if (settings_.fill >= 1.0) return true;
    if (settings_.fill <= 0.0) return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < settings_.fill;
}

const char* ToString(AdFailure kind) {
    switch (kind) {
        case AdFailure::InterstitialLoad: return "InterstitialLoad";
        case AdFailure::InterstitialShow: return "InterstitialShow";
        case AdFailure::RewardedLoad: return "RewardedLoad";
        case AdFailure::RewardedShow: return "RewardedShow";
        case AdFailure::BannerLoad: return "BannerLoad";
    }
    return "?";
}

AdInfo SimulatedAdNetwork::Info(const char* unit) const { return {unit, "simulated", "0"}; }

void SimulatedAdNetwork::Impression(const char* unit) {
    ++impressions_;
    // Revenue grows with the running count over all ad units: the third impression reports 0.003.
    AdImpressionData data{unit, "simulated", 0.001 * impressions_};
    onImpressionDataReady.Raise(data);
}

void SimulatedAdNetwork::ValidateIntegration() {
    Log::Info("simulated ad network: integration is valid (no adapters to check, ads are made up locally)");
}

void SimulatedAdNetwork::Init(const std::string& appKey) {
    // Recorded before the checks, so calls_ also shows starts that were ignored or refused.
    calls_.push_back("Init:" + appKey);
    if (initialized_ || initializing_) {
        Log::Info("simulated ad network: already started; the second start is ignored");
        return;
    }
    // A refused key leaves both start flags unset, so a later call with a valid key can still
    // start the network.
    if (!ValidAppKey(appKey)) {
        Log::Error("simulated ad network: app key \"" + appKey + "\" is not 9 lowercase hexadecimal digits; not started");
        return;
    }
    initializing_ = true;
    Later(settings_.latency, [this] {
        initializing_ = false;
        // Set before the event is raised, so a listener that asks for an interstitial or banner
        // starts a real load instead of a held one.
        initialized_ = true;
        onSdkInitializationCompleted.Raise();
        LoadRewarded();
        // Loads asked for before the start were held for it, as the game asks for its banner at once.
        if (interstitialWaiting_) {
            interstitialWaiting_ = false;
            StartInterstitialLoad();
        }
        if (bannerWaiting_) {
            bannerWaiting_ = false;
            StartBannerLoad(bannerGeneration_, bannerPosition_);
        }
    });
}

void SimulatedAdNetwork::OnApplicationPause(bool paused) {
    calls_.push_back(paused ? "Pause:true" : "Pause:false");
    // Pausing stops only the countdown of the ad on screen; queued events still fall due.
    paused_ = paused;
}

void SimulatedAdNetwork::LoadRewarded() {
    // Start-up, the retry and the closing of a video all lead here, so this keeps it to one load
    // at a time and none while a video is waiting.
    if (rewardedLoading_ || rewardedAvailable_) return;
    rewardedLoading_ = true;
    Later(settings_.latency, [this] {
        rewardedLoading_ = false;
        if (Draw(AdFailure::RewardedLoad)) {
            rewardedAvailable_ = true;
            onRewardedVideoAvailable.Raise(Info("rewarded_video"));
        } else {
            onRewardedVideoUnavailable.Raise();
            // Rewarded videos reload by themselves, as mediation services do.
            Later(kRewardedRetrySeconds, [this] { LoadRewarded(); });
        }
    });
}

void SimulatedAdNetwork::ShowRewardedVideo() {
    calls_.push_back("ShowRewardedVideo");
    // Draw stands last so that a forced show failure is spent only when a video could really have
    // been shown. A failed show leaves a loaded video available.
    if (showing_ != Showing::None || !rewardedAvailable_ || !Draw(AdFailure::RewardedShow)) {
        Later(0, [this] { onRewardedVideoShowFailed.Raise({520, "No rewarded video to show"}, Info("rewarded_video")); });
        return;
    }
    rewardedAvailable_ = false;
    // Takes effect at once although the opened event comes in a later frame, so a second show
    // request in between is refused.
    showing_ = Showing::RewardedVideo;
    BlockPointer(true);
    remaining_ = settings_.videoSeconds;
    rewardPaid_ = false;
    // The countdown starts at this moment, not at the last Advance.
    lastTick_ = Now();
    Later(0, [this] {
        onRewardedVideoOpened.Raise(Info("rewarded_video"));
        Impression("rewarded_video");
    });
}

void SimulatedAdNetwork::LoadInterstitial() {
    calls_.push_back("LoadInterstitial");
    if (!initialized_) {
        // A flag rather than a count: several requests before the start lead to one load.
        interstitialWaiting_ = true;
        return;
    }
    StartInterstitialLoad();
}

void SimulatedAdNetwork::StartInterstitialLoad() {
    // A request during a load or with an ad ready is dropped without an event of its own.
    if (interstitialLoading_ || interstitialReady_) return;
    interstitialLoading_ = true;
    Later(settings_.latency, [this] {
        interstitialLoading_ = false;
        if (Draw(AdFailure::InterstitialLoad)) {
            interstitialReady_ = true;
            onInterstitialReady.Raise(Info("interstitial"));
        } else {
            onInterstitialLoadFailed.Raise({509, "No fill"});
        }
    });
}

void SimulatedAdNetwork::ShowInterstitial() {
    calls_.push_back("ShowInterstitial");
    if (showing_ != Showing::None || !interstitialReady_ || !Draw(AdFailure::InterstitialShow)) {
        // Unlike a rewarded video, a loaded interstitial is lost when its show is refused, so it
        // must be loaded again.
        interstitialReady_ = false;
        Later(0, [this] { onInterstitialShowFailed.Raise({520, "No interstitial to show"}, Info("interstitial")); });
        return;
    }
    interstitialReady_ = false;
    showing_ = Showing::Interstitial;
    BlockPointer(true);
    remaining_ = settings_.interstitialSeconds;
    lastTick_ = Now();
    Later(0, [this] {
        onInterstitialOpened.Raise(Info("interstitial"));
        onInterstitialShowSucceeded.Raise(Info("interstitial"));
        Impression("interstitial");
    });
}

void SimulatedAdNetwork::LoadBanner(AdBannerSize /*size*/, AdBannerPosition position) {
    calls_.push_back(std::string("LoadBanner:") + std::string(ToString(position)));
    // Each request gets a new number, which makes results of older loads stale: load (1), destroy
    // (2), load (3) lets only the result numbered 3 through.
    int generation = ++bannerGeneration_;
    if (!initialized_) {
        bannerWaiting_ = true;
        bannerPosition_ = position;
        return;
    }
    StartBannerLoad(generation, position);
}

void SimulatedAdNetwork::StartBannerLoad(int generation, AdBannerPosition position) {
    Later(settings_.latency, [this, generation, position] {
        if (generation != bannerGeneration_) return;  // destroyed or replaced meanwhile
        if (Draw(AdFailure::BannerLoad)) {
            // Visibility and position change only here, so an earlier banner stays where it is
            // until its replacement has loaded.
            bannerVisible_ = true;
            bannerPosition_ = position;
            onBannerLoaded.Raise(Info("banner"));
            Impression("banner");
        } else {
            bannerVisible_ = false;
            onBannerLoadFailed.Raise({509, "No fill"});
        }
    });
}

void SimulatedAdNetwork::DestroyBanner() {
    calls_.push_back("DestroyBanner");
    // Stops a load still in flight from showing a banner after this call; clearing bannerWaiting_
    // does the same for one held for the start.
    ++bannerGeneration_;
    bannerWaiting_ = false;
    bannerVisible_ = false;
}

void SimulatedAdNetwork::CloseAd() {
    Showing was = showing_;
    // Makes a second close harmless: the pointer block is lifted and the closed event queued once
    // per ad.
    if (was == Showing::None) return;
    showing_ = Showing::None;
    BlockPointer(false);
    remaining_ = 0;
    if (was == Showing::Interstitial) {
        Later(0, [this] { onInterstitialClosed.Raise(Info("interstitial")); });
    } else {
        // Closed before the end, the video pays nothing.
        Later(0, [this] {
            onRewardedVideoClosed.Raise(Info("rewarded_video"));
            // Loading starts only after the closed event, so listeners hear of the close before
            // they hear that the next video is available.
            LoadRewarded();
        });
    }
}

void SimulatedAdNetwork::ClickAd() {
    // A full-screen ad takes the click before the banner it hides, and a click does not close the
    // ad.
    if (showing_ == Showing::Interstitial) Later(0, [this] { onInterstitialClicked.Raise(Info("interstitial")); });
    else if (showing_ == Showing::RewardedVideo)
        Later(0, [this] { onRewardedVideoClicked.Raise({"DefaultRewardedVideo", "Coins", 1}, Info("rewarded_video")); });
    else if (bannerVisible_) Later(0, [this] { onBannerClicked.Raise(Info("banner")); });
}

void SimulatedAdNetwork::EndOfVideo() {
    // Runs for interstitials too, for which only autoClose matters. The reward is raised directly,
    // while CloseAd queues its event for a later frame, so the reward arrives before the close.
    if (showing_ == Showing::RewardedVideo && !rewardPaid_) {
        rewardPaid_ = true;
        onRewardedVideoRewarded.Raise({"DefaultRewardedVideo", "Coins", 1}, Info("rewarded_video"));
    }
    if (settings_.autoClose) CloseAd();
}

void SimulatedAdNetwork::Advance() {
    double now = Now();
    int64_t frame = Frame();
    if (showing_ != Showing::None) {
        double dt = lastTick_ < 0 ? 0 : now - lastTick_;
        if (!paused_ && remaining_ > 0) {
            remaining_ = std::max(0.0, remaining_ - dt);
            // Reached once per ad, because the test above lets nothing through when remaining_ is
            // already 0.
            if (remaining_ == 0) EndOfVideo();
        }
    }
    // Updated while paused as well, so the time spent in a pause is not taken off the ad when it
    // resumes.
    lastTick_ = now;
    // Due events leave the queue before any runs: a listener's own requests wait for a later frame.
    std::vector<Pending> due;
    for (auto it = queue_.begin(); it != queue_.end();) {
        // An event queued in frame 10 fires in frame 11 at the earliest, even with no delay. The
        // small tolerance absorbs rounding in the summed times.
        if (it->frame < frame && it->due <= now + 1e-9) {
            due.push_back(std::move(*it));
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
    // Fired in the order they were queued, not by due time. The callbacks may append to queue_,
    // which this separate list keeps out of the loop.
    for (auto& p : due) p.fire();
}

void SimulatedAdNetwork::DrawOverlay() {
    if (!GuiPass::Drawing()) return;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The banner is left out while a full-screen ad is up and returns afterwards, since
    // bannerVisible_ is untouched.
    if (bannerVisible_ && showing_ == Showing::None) {
        float bh = BannerHeight(w);
        float top = bannerPosition_ == AdBannerPosition::Top ? 0.0f : h - bh;
        draw->AddRectFilled(ToIm(0, top), ToIm(w, top + bh), IM_COL32(250, 230, 120, 255));
        GuiStyle style;
        style.color = Color{0.2f, 0.2f, 0.2f, 1};
        style.alignment = TextAnchor::MiddleCenter;
        style.fontSize = static_cast<int>(bh * 0.4f);
        Gui::Label(Rect{0, top, w, bh}, "Advertisement", style);
    }
    if (showing_ == Showing::None) return;
    draw->AddRectFilled(ToIm(0, 0), ToIm(w, h), IM_COL32(20, 20, 30, 240));
    GuiStyle title;
    title.alignment = TextAnchor::MiddleCenter;
    title.bold = true;
    title.fontSize = static_cast<int>(w * 0.08f);
    Gui::Label(Rect{0, h * 0.35f, w, h * 0.1f}, "Advertisement", title);
    GuiStyle small;
    small.alignment = TextAnchor::MiddleCenter;
    small.fontSize = static_cast<int>(w * 0.045f);
    // Rounded up, so 2.1 seconds left reads as 3 and the finished text waits until the countdown
    // has really reached 0.
    int seconds = static_cast<int>(std::ceil(remaining_));
    std::string line;
    if (showing_ == Showing::RewardedVideo)
        line = seconds > 0 ? "Reward in " + std::to_string(seconds) + " s" : "Reward earned";
    else
        line = seconds > 0 ? "Ends in " + std::to_string(seconds) + " s" : "Ad finished";
    Gui::Label(Rect{0, h * 0.47f, w, h * 0.06f}, line, small);
    GuiStyle button;
    button.alignment = TextAnchor::MiddleCenter;
    button.fontSize = static_cast<int>(w * 0.04f);
    button.background = Color{0.35f, 0.35f, 0.4f, 1};
    float bw = w * 0.22f, bh = h * 0.05f;
    // The button works during the countdown too; closing a video early skips EndOfVideo and with
    // it the reward.
    if (Gui::Button(Rect{w - bw - w * 0.04f, h * 0.03f, bw, bh}, "Close", button)) CloseAd();
}

}  // namespace lip
