/*
 * Static calls from the game are passed on to VexoMediation for network ads and to VexoUI for
 * overlays and toasts. Interstitial requests share one pacing gate, made of the last request's
 * time, the delay from the settings and a request count. The component itself only keeps the delay
 * current, by listening for settings while it is enabled. A rewarded request stores its callback
 * here, and the CallBack methods run it later.
 */
#include "services/VexoBridge.h"

#include "BuildSettings.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "services/VexoMediation.h"
#include "services/VexoSettings.h"
#include "services/VexoUI.h"

namespace lip {

LIP_REGISTER_COMPONENT(VexoBridge)

namespace {
std::string PlayStorePrefix() { return std::string("https://") + build::kPlayStoreHost + "/store/apps/details?id="; }
std::string AppStorePrefix() { return std::string("https://") + build::kAppStoreHost + "/in/app/"; }
float Now() { return static_cast<float>(Time::time()); }
}  // namespace

std::string VexoBridge::urlPlayStore = PlayStorePrefix();
std::string VexoBridge::urlAppStore = AppStorePrefix();
float VexoBridge::lastAdsShownedTime = 0;
// Zero until settings arrive, and with zero the gate holds nothing back.
float VexoBridge::delayInAds = 0;
int VexoBridge::firstAdCount = 0;
std::function<void()> VexoBridge::callBack;
int VexoBridge::bigAdCount = 0;

void VexoBridge::OnEnable() {
    // The token is kept because OnDisable needs it to remove exactly this listener.
    subscription_ = VexoSettings::GameSettingsFetchNotifies.Add(&VexoBridge::GameSettingsFetchNotifies);
}

void VexoBridge::OnDisable() {
    VexoSettings::GameSettingsFetchNotifies.Remove(subscription_);
    subscription_ = 0;
}

void VexoBridge::GameSettingsFetchNotifies(const std::string& /*text*/) {
    // Failure notifications carry the defaults already in force, so they are copied as well.
    if (VexoSettings::basicSettings) delayInAds = static_cast<float>(VexoSettings::basicSettings->delayInAds);
}

// Lets a request through once delayInAds seconds have passed since the last one. With a delay of
// 30 and a stamp of 100, a call at 120 is dropped and a call at 130 passes. Dropped requests are
// not queued.
void VexoBridge::PacedInterstitial() {
    float now = Now();
    // The count test lets the first request through whatever the clock says, since a stamp of 0
    // would otherwise block it early in the process.
    if (now < lastAdsShownedTime + delayInAds && firstAdCount != 0) return;
    // Checked before the count and the stamp change, so a call without mediation does not use up
    // the free first request or start a delay.
    if (!VexoMediation::instance) return;
    // The stamp is taken when the request passes, whether or not the network has an ad ready.
    firstAdCount += 1;
    lastAdsShownedTime = Now();
    VexoMediation::instance->ShowInterstitialAd();
}

void VexoBridge::ShowInterstialAd() { PacedInterstitial(); }
void VexoBridge::ShowInterstialAdOnlyText() { PacedInterstitial(); }

// Skips the gate but still moves the count and the stamp, so the next paced request waits the full
// delay after this one.
void VexoBridge::ShowInterstialAdOnlyTextDirect() {
    if (!VexoMediation::instance) return;
    firstAdCount += 1;
    lastAdsShownedTime = Now();
    VexoMediation::instance->ShowInterstitialAd();
}

// Every third call, starting with the first, shows the big in-house ad: counts 0, 3 and 6 do,
// while 1, 2, 4 and 5 ask for a paced interstitial. The count moves on even when the gate drops
// the request.
void VexoBridge::ShowAdvanceAd() {
    if (bigAdCount % 3 == 0) ShowBigAd();
    else PacedInterstitial();
    bigAdCount += 1;
}

void VexoBridge::ShowRewardedVideo(std::function<void()> cb) {
    // Stored before the ad is requested, so it is in place whenever the reward is reported. A
    // newer request replaces it.
    callBack = std::move(cb);
    if (VexoMediation::instance) VexoMediation::instance->ShowRewardedAd();
}

void VexoBridge::ShowInterstitialRewardedVideo(std::function<void()> cb) { ShowRewardedVideo(std::move(cb)); }

void VexoBridge::CallBackRewarded() {
    // Copied first: the callback may start a new request that replaces it.
    if (auto cb = callBack) cb();
}

void VexoBridge::CallBackIRewarded() {
    if (auto cb = callBack) cb();
}

void VexoBridge::ShowBanner() {
    if (VexoMediation::instance) VexoMediation::instance->ShowBanner();
}

void VexoBridge::HideBanner() {
    if (VexoMediation::instance) VexoMediation::instance->DestroyBannerAd();
}

void VexoBridge::ToastMessage(const std::string& msg) {
    if (VexoUI::instance) VexoUI::instance->ShowToastMsg(msg);
}

void VexoBridge::ShowMoreGames() {
    if (VexoUI::instance) VexoUI::instance->ShowMoreGames();
}

void VexoBridge::ShowExitAds() {
    if (VexoUI::instance) VexoUI::instance->ShowExitAd();
}

void VexoBridge::HideExitAds() {
    if (VexoUI::instance) VexoUI::instance->ButtonCloseExitPic();
}

void VexoBridge::ShowBigAd() {
    if (VexoUI::instance) VexoUI::instance->ShowBigAd();
}

// False without a VexoUI, so a loop waiting for the ad to close cannot hang on a missing overlay.
bool VexoBridge::IsBigAdVisible() { return VexoUI::instance && VexoUI::instance->IsBigAdVisible(); }

void VexoBridge::Rate() { Application::OpenURL(urlPlayStore + Application::identifier()); }

void VexoBridge::ButtonYouTubeSubscribe() {
    Application::OpenURL(std::string("https://") + build::kVideoChannelHost + "/channel/" + build::kChannelId +
                         "?sub_confirmation=1");
}

std::shared_ptr<Sprite> VexoBridge::ConvertTextureToSprite(const std::shared_ptr<Texture2D>& texture) {
    // No picture in gives no sprite out, so callers must allow for null.
    if (!texture) return nullptr;
    auto copy = std::make_shared<Texture2D>(texture->width(), texture->height(), TextureFormat::RGBA32, false,
                                            texture->name);
    copy->SetPixels32(texture->GetPixels32());
    copy->Apply();
    // The rectangle is in pixels of the copy, so a 512 by 256 texture gets a rectangle of 512 by
    // 256 from the origin.
    return Sprite::Create(copy, Rect{0, 0, static_cast<float>(copy->width()), static_cast<float>(copy->height())},
                          Vector2{0.5f, 0.5f});
}

void VexoBridge::ResetStatics() {
    urlPlayStore = PlayStorePrefix();
    urlAppStore = AppStorePrefix();
    lastAdsShownedTime = 0;
    delayInAds = 0;
    firstAdCount = 0;
    callBack = nullptr;
    bigAdCount = 0;
}

}  // namespace lip
