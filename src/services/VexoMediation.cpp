/*
 * Turns settings notifications, requests from the bridge and the ad network's events into calls on
 * one shared network agent. Awake claims the single instance and OnEnable hooks both event
 * sources; ServerCallBack then either switches ads off or goes through StartAds to Init, whose
 * completion event loads the first interstitial. After that, failed loads and closed interstitials
 * lead to LoadInterstital, which spaces the reloads by game time. The event handlers leave flags
 * behind that the request methods read, so what a request does depends on the last event heard.
 */
#include "services/VexoMediation.h"

#include "BuildSettings.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/ui/Gui.h"
#include "services/VexoBridge.h"
#include "services/VexoSettings.h"

namespace lip {

LIP_REGISTER_COMPONENT(VexoMediation)

VexoMediation* VexoMediation::instance = nullptr;

namespace {
AdNetwork& Sdk() { return AdNetwork::Agent(); }
void Note(const std::string& text) { Log::Info("VexoMediation: " + text); }
}  // namespace

void VexoMediation::Awake() {
    // A duplicate returns before it touches instance. That makes OnEnable skip it as well, so it
    // never subscribes to anything while it waits to be destroyed.
    if (instance && instance != this) {
        Note("one already runs; this copy removes its object");
        Destroy(gameObject());
        return;
    }
    KeepAcrossScenes(gameObject());
    instance = this;
}

void VexoMediation::OnEnable() {
    if (instance != this) return;
    // Added on each enabling and removed in OnDisable, so there is one settings subscription at a
    // time, whereas the network hooks survive being disabled. The token is the only handle for
    // removing it.
    settingsToken_ = VexoSettings::GameSettingsFetchNotifies.Add([this](const std::string& t) { ServerCallBack(t); });
    SubscribeNetworkEvents();
}

void VexoMediation::OnDisable() {
    // The network's events stay subscribed; only the settings are no longer heard.
    VexoSettings::GameSettingsFetchNotifies.Remove(settingsToken_);
    // 0 is the field's starting value and stands for no subscription, so OnDestroy does not
    // present the old token a second time.
    settingsToken_ = 0;
}

void VexoMediation::OnDestroy() {
    VexoSettings::GameSettingsFetchNotifies.Remove(settingsToken_);
    settingsToken_ = 0;
    UnsubscribeNetworkEvents();
    // Only the owner clears the pointer; a duplicate being destroyed must leave the running
    // component registered.
    if (instance == this) instance = nullptr;
}

void VexoMediation::OnApplicationPause(bool paused) {
    Note(std::string("application ") + (paused ? "paused" : "resumed"));
    Sdk().OnApplicationPause(paused);
}

void VexoMediation::SubscribeNetworkEvents() {
    // Once per component: enabling again must not make every event count twice.
    if (network_) return;
    AdNetwork& n = Sdk();
    network_ = &n;
    // The generic argument list lets one helper serve handlers with no, one or two parameters.
    // Each call stores a matching remover that refers to the event itself, so the agent must
    // outlive the entries in unsubscribe_. A new handler belongs in this list, or it is neither
    // called nor unhooked.
    auto hook = [this](auto& event, auto handler) {
        int token = event.Add([this, handler](const auto&... args) { (this->*handler)(args...); });
        unsubscribe_.push_back([&event, token] { event.Remove(token); });
    };
    hook(n.onSdkInitializationCompleted, &VexoMediation::OnSdkInitializationCompleted);
    hook(n.onImpressionDataReady, &VexoMediation::OnImpressionDataReady);
    hook(n.onRewardedVideoOpened, &VexoMediation::OnRewardedVideoOpened);
    hook(n.onRewardedVideoClosed, &VexoMediation::OnRewardedVideoClosed);
    hook(n.onRewardedVideoAvailable, &VexoMediation::OnRewardedVideoAvailable);
    hook(n.onRewardedVideoUnavailable, &VexoMediation::OnRewardedVideoUnavailable);
    hook(n.onRewardedVideoShowFailed, &VexoMediation::OnRewardedVideoShowFailed);
    hook(n.onRewardedVideoRewarded, &VexoMediation::OnRewardedVideoRewarded);
    hook(n.onRewardedVideoClicked, &VexoMediation::OnRewardedVideoClicked);
    hook(n.onInterstitialReady, &VexoMediation::OnInterstitialReady);
    hook(n.onInterstitialLoadFailed, &VexoMediation::OnInterstitialLoadFailed);
    hook(n.onInterstitialOpened, &VexoMediation::OnInterstitialOpened);
    hook(n.onInterstitialClicked, &VexoMediation::OnInterstitialClicked);
    hook(n.onInterstitialShowSucceeded, &VexoMediation::OnInterstitialShowSucceeded);
    hook(n.onInterstitialShowFailed, &VexoMediation::OnInterstitialShowFailed);
    hook(n.onInterstitialClosed, &VexoMediation::OnInterstitialClosed);
    hook(n.onBannerLoaded, &VexoMediation::OnBannerLoaded);
    hook(n.onBannerLoadFailed, &VexoMediation::OnBannerLoadFailed);
    hook(n.onBannerClicked, &VexoMediation::OnBannerClicked);
    hook(n.onBannerScreenPresented, &VexoMediation::OnBannerScreenPresented);
    hook(n.onBannerScreenDismissed, &VexoMediation::OnBannerScreenDismissed);
    hook(n.onBannerLeftApplication, &VexoMediation::OnBannerLeftApplication);
}

void VexoMediation::UnsubscribeNetworkEvents() {
    // A destroyed adapter must never be called back.
    for (auto& off : unsubscribe_) off();
    // Emptying the list makes a second call harmless, and the null network_ lets
    // SubscribeNetworkEvents hook everything again.
    unsubscribe_.clear();
    network_ = nullptr;
}

// ---- for the bridge ----

void VexoMediation::ShowInterstitialAd() {
    Note("interstitial requested");
    if (disableAds) return;
    if (Sdk().IsInterstitialReady()) {
        Sdk().ShowInterstitial();
        return;
    }
    // A request after a failure loads at once, without the wait in LoadInterstital and without
    // moving its clock. Clearing the flag first limits this to one load per reported failure: of
    // two requests in a row, the first loads and the second only logs, unless another failure came
    // in between.
    if (isLastInterstitialFailed) {
        isLastInterstitialFailed = false;
        Sdk().LoadInterstitial();
    }
    Log::Info("Not Available");
}

// disableAds is not consulted here, unlike for interstitials and banners; only the network's own
// availability decides.
void VexoMediation::ShowRewardedAd() {
    Note("rewarded video requested");
    if (Sdk().IsRewardedVideoAvailable()) Sdk().ShowRewardedVideo();
    else Log::Info("Rewarded Unavailable");
}

void VexoMediation::ShowBanner() {
    Note("banner requested");
    if (disableAds) return;
    // isBannerVisible stays as it is until OnBannerLoaded or OnBannerLoadFailed reports the
    // outcome.
    Sdk().LoadBanner(AdBannerSize::Banner, bannerPosition);
}

void VexoMediation::DestroyBannerAd() {
    Note("banner removed");
    // Cleared right here, as none of the hooked events reports a removal. disableAds is not
    // checked, so a banner can still be taken down after ads were switched off.
    isBannerVisible = false;
    Sdk().DestroyBanner();
}

// ---- settings ----

void VexoMediation::ServerCallBack(const std::string& text) {
    // A failed fetch has been reported by the fetch itself (a warning, or the one offline line).
    Log::Write(text == "Success" ? LogLevel::Info : LogLevel::Debug, "Server Call Back " + text);
    // The text only picks the log level; the decision comes from the settings in force, so a
    // failed fetch can still start the ads on the defaults. Without a settings record, disableAds
    // keeps its value and nothing starts.
    if (!VexoSettings::basicSettings) return;
    disableAds = false;
    const auto& settings = *VexoSettings::basicSettings;
    // One whole-text comparison: a list of versions that merely contains this one does not switch ads off.
    if (settings.adsVisibility == 0 || Application::version() == settings.disableAdsVersions) {
        disableAds = true;
        return;
    }
    StartAds();
}

void VexoMediation::StartAds() {
    Sdk().ValidateIntegration();
    Note("integration check requested");
    Note("ad network version " + Sdk().PluginVersion());
    // Completion arrives through OnSdkInitializationCompleted, which OnEnable hooked before a
    // notification could lead here.
    Sdk().Init(build::kMediationAppKey);
}

void VexoMediation::LoadInterstital() {
    if (disableAds) return;
    auto now = static_cast<float>(Time::time());
    // A reload inside the wait is dropped, not deferred; the wait grows by 5 s with every load.
    if (now >= lastCalledEventTime + static_cast<float>(extraTime * 5)) {
        extraTime += 1;
        lastCalledEventTime = static_cast<float>(Time::time());
        Sdk().LoadInterstitial();
    }
}

// ---- network events ----

void VexoMediation::OnSdkInitializationCompleted() {
    Note("network initialisation completed");
    // This first load goes straight to the network: it neither waits for the 5 s mark nor
    // lengthens later waits.
    if (!disableAds) Sdk().LoadInterstitial();
}

void VexoMediation::OnImpressionDataReady(const AdImpressionData& data) {
    Note("impression data ready " + data.ToString());
    Note("impression all data " + data.allData());
}

void VexoMediation::OnRewardedVideoOpened(const AdInfo& info) { Note("rewarded video opened " + info.ToString()); }
void VexoMediation::OnRewardedVideoClosed(const AdInfo& info) { Note("rewarded video closed " + info.ToString()); }
void VexoMediation::OnRewardedVideoAvailable(const AdInfo& info) { Note("rewarded video available " + info.ToString()); }
void VexoMediation::OnRewardedVideoUnavailable() { Note("rewarded video unavailable"); }

void VexoMediation::OnRewardedVideoShowFailed(const AdError& error, const AdInfo& info) {
    Note("rewarded video show failed " + error.ToString() + " " + info.ToString());
}

void VexoMediation::OnRewardedVideoRewarded(const AdPlacement& placement, const AdInfo& info) {
    // The reward hangs on this event alone; opening, closing and clicking are merely logged. A
    // handler hooked twice would therefore pay twice.
    VexoBridge::CallBackRewarded();
    Note("rewarded video rewarded " + placement.ToString() + " " + info.ToString());
}

void VexoMediation::OnRewardedVideoClicked(const AdPlacement& placement, const AdInfo& info) {
    Note("rewarded video clicked " + placement.ToString() + " " + info.ToString());
}

void VexoMediation::OnInterstitialReady(const AdInfo& info) {
    Note("interstitial ready " + info.ToString());
    // With an ad in hand, the earlier failure no longer justifies an immediate load in
    // ShowInterstitialAd.
    isLastInterstitialFailed = false;
}

void VexoMediation::OnInterstitialLoadFailed(const AdError& error) {
    Note("interstitial load failed " + error.ToString());
    // Set whether or not the retry below gets past the wait. If the retry is dropped, the next
    // ShowInterstitialAd sees the flag and loads instead.
    isLastInterstitialFailed = true;
    LoadInterstital();
}

void VexoMediation::OnInterstitialOpened(const AdInfo& info) { Note("interstitial opened " + info.ToString()); }
void VexoMediation::OnInterstitialClicked(const AdInfo& info) { Note("interstitial clicked " + info.ToString()); }

void VexoMediation::OnInterstitialShowSucceeded(const AdInfo& info) {
    Note("interstitial show succeeded " + info.ToString());
}

void VexoMediation::OnInterstitialShowFailed(const AdError& error, const AdInfo& info) {
    Note("interstitial show failed " + error.ToString() + " " + info.ToString());
    // No reload starts from here; the flag leaves that to the next ShowInterstitialAd that finds
    // no interstitial ready.
    isLastInterstitialFailed = true;
}

void VexoMediation::OnInterstitialClosed(const AdInfo& info) {
    Note("interstitial closed " + info.ToString());
    LoadInterstital();
}

void VexoMediation::OnBannerLoaded(const AdInfo& info) {
    Note("banner loaded " + info.ToString());
    isBannerVisible = true;
}

void VexoMediation::OnBannerLoadFailed(const AdError& error) {
    Note("banner load failed " + error.ToString());
    isBannerVisible = false;
}

void VexoMediation::OnBannerClicked(const AdInfo& info) { Note("banner clicked " + info.ToString()); }
void VexoMediation::OnBannerScreenPresented(const AdInfo& info) { Note("banner screen presented " + info.ToString()); }
void VexoMediation::OnBannerScreenDismissed(const AdInfo& info) { Note("banner screen dismissed " + info.ToString()); }
void VexoMediation::OnBannerLeftApplication(const AdInfo& info) { Note("banner left application " + info.ToString()); }

// ---- debug panel ----

const std::vector<VexoMediation::DebugButton>& VexoMediation::DebugButtons() {
    // Built once and kept for the whole run, so the returned reference stays valid. OnGUI2
    // addresses the entries by position, so reordering them means changing its indices too.
    static const std::vector<DebugButton> buttons = {
        {"Show Rewarded Video", {0.10f, 0.15f, 0.80f, 0.08f}},
        {"Load Interstitial", {0.10f, 0.25f, 0.35f, 0.08f}},
        {"Show Interstitial", {0.55f, 0.25f, 0.35f, 0.08f}},
        {"Load Banner", {0.10f, 0.35f, 0.35f, 0.08f}},
        {"Destroy Banner", {0.55f, 0.35f, 0.35f, 0.08f}},
    };
    return buttons;
}

void VexoMediation::OnGUI2() {
    const auto w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    GuiStyle style;
    style.background = Color{0, 0, 1, 1};
    style.fontSize = static_cast<int>(w * 0.035f);
    style.alignment = TextAnchor::MiddleCenter;
    const auto& buttons = DebugButtons();
    // Scales the fractions to the current screen, then draws the button and returns its press in
    // one call. On 1080 x 1920 the first button lies at 108, 288 and is 864 wide and about 154
    // high. The separate ifs below keep every button drawn, even when an earlier one was pressed.
    auto pressed = [&](size_t i) {
        const Rect& f = buttons[i].fraction;
        return Gui::Button(Rect{f.x * w, f.y * h, f.width * w, f.height * h}, buttons[i].caption, style);
    };
    if (pressed(0)) {
        if (Sdk().IsRewardedVideoAvailable()) Sdk().ShowRewardedVideo();
        else Note("no rewarded video available");
    }
    // The panel calls the network directly, past disableAds and the back-off, so a load from here
    // leaves lastCalledEventTime and extraTime alone.
    if (pressed(1)) Sdk().LoadInterstitial();
    if (pressed(2)) {
        if (Sdk().IsInterstitialReady()) Sdk().ShowInterstitial();
        else Note("no interstitial ready");
    }
    if (pressed(3)) Sdk().LoadBanner(AdBannerSize::Banner, AdBannerPosition::Bottom);
    if (pressed(4)) Sdk().DestroyBanner();
}

}  // namespace lip
