/*
 * Fills the ad-unit ids from the build settings during static initialisation, before any component
 * exists, and works out disableAds when a settings fetch reports back. ServerCallBack uses the
 * fetch's text for logging alone; the decision comes from VexoSettings::basicSettings, so those
 * have to be in place before the call.
 */
#include "services/AdNetworkController.h"

#include "BuildSettings.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "services/VexoSettings.h"

namespace lip {

LIP_REGISTER_COMPONENT(AdNetworkController)

std::string AdNetworkController::android_App_Id = build::adids::android_App_Id;
std::string AdNetworkController::android_Banner_Id = build::adids::android_Banner_Id;
std::string AdNetworkController::android_Interstitial_Id = build::adids::android_Interstitial_Id;
std::string AdNetworkController::android_Interstitial_Id_Only_Text = build::adids::android_Interstitial_Id_Only_Text;
std::string AdNetworkController::android_Rewarded_Interstitial_Id = build::adids::android_Rewarded_Interstitial_Id;
std::string AdNetworkController::android_Rewarded_Id = build::adids::android_Rewarded_Id;
std::string AdNetworkController::android_OpenAd_Id = build::adids::android_OpenAd_Id;
std::string AdNetworkController::ios_App_Id = build::adids::ios_App_Id;
std::string AdNetworkController::ios_Banner_Id = build::adids::ios_Banner_Id;
std::string AdNetworkController::ios_Interstitial_Id = build::adids::ios_Interstitial_Id;
std::string AdNetworkController::ios_Interstitial_Id_Only_Text = build::adids::ios_Interstitial_Id_Only_Text;
std::string AdNetworkController::ios_Rewarded_Interstitial_Id = build::adids::ios_Rewarded_Interstitial_Id;
std::string AdNetworkController::ios_Rewarded_Id = build::adids::ios_Rewarded_Id;
std::string AdNetworkController::ios_OpenAd_Id = build::adids::ios_OpenAd_Id;

void AdNetworkController::ServerCallBack(const std::string& text) {
    // A failed fetch has been reported by the fetch itself (a warning, or the one offline line).
    Log::Write(text == "Success" ? LogLevel::Info : LogLevel::Debug, "Server Call Back " + text);
    // With no settings loaded, disableAds keeps what the last call decided, or its default of
    // false.
    if (!VexoSettings::basicSettings) return;
    // Cleared before the test so that newer settings can switch ads back on; otherwise one
    // disabling answer would stick to this component.
    disableAds = false;
    const auto& settings = *VexoSettings::basicSettings;
    // Either condition is enough. The version has to equal the setting as a whole; no range or
    // prefix is tried.
    if (settings.adsVisibility == 0 || Application::version() == settings.disableAdsVersions) disableAds = true;
}

}  // namespace lip
