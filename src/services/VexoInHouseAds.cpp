/*
 * A settings notice reaches ServerCallBack, which decides whether in-house ads are on and, if so,
 * calls StartAds. StartAds writes the package names into the records and starts one LoadPic
 * routine per picture. The routines run side by side and each fills in its own record's sprite
 * when its download ends, so a record can have its appId well before its sprite. Readers reach the
 * records through the static instance.
 */
#include "services/VexoInHouseAds.h"

#include "platform/app/Application.h"
#include "platform/assets/JpegPicture.h"
#include "platform/core/Log.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/net/WebRequest.h"
#include "services/VexoBridge.h"
#include "services/VexoSettings.h"

namespace lip {

LIP_REGISTER_COMPONENT(VexoInHouseAds)

VexoInHouseAds* VexoInHouseAds::instance = nullptr;
std::vector<VexoInHouseAds::InHouseAdsMoregamesReady> VexoInHouseAds::InHouseAdsMoregamesReadyNotifies;

VexoInHouseAds::VexoInHouseAds() : imglink(ServiceAddresses::imageBase()) {}

void VexoInHouseAds::Awake() {
    instance = this;
    // --settings-url points every service at the local one, pictures included.
    if (ServiceAddresses::settingsBaseOverridden()) imglink = ServiceAddresses::imageBase();
}

void VexoInHouseAds::OnEnable() {
    // The listener captures this, so OnDisable has to remove it before the component goes away.
    settingsToken_ = VexoSettings::GameSettingsFetchNotifies.Add([this](const std::string& t) { ServerCallBack(t); });
}

void VexoInHouseAds::OnDisable() {
    VexoSettings::GameSettingsFetchNotifies.Remove(settingsToken_);
    settingsToken_ = 0;
}

void VexoInHouseAds::OnDestroy() {
    // Only the current instance clears the pointer, so destroying an older component does not hide
    // a newer one that has taken its place.
    if (instance == this) instance = nullptr;
}

// Runs on every settings notice, failures included, and goes by the settings in force, not by the
// text. With no settings at all, disableAds stays as it was.
void VexoInHouseAds::ServerCallBack(const std::string& text) {
    if (Application::isEditor()) Log::Info("Server Call Back " + text);
    if (!VexoSettings::basicSettings) {
        if (Application::isEditor()) Log::Info("Setting is null");
        return;
    }
    const VexoBasicGameSettingsData& s = *VexoSettings::basicSettings;
    disableAds = false;
    // Ads start only when visibility is nonzero and the running version differs from the disabled
    // one.
    if (s.adsVisibility != 0 && Application::version() != s.disableAdsVersions) StartAds();
    else disableAds = true;
}

void VexoInHouseAds::StartAds() {
    if (Application::isEditor()) Log::Info("Starting In House setup");
    if (!VexoSettings::basicSettings) return;
    const VexoBasicGameSettingsData& s = *VexoSettings::basicSettings;
    // Both big ad records carry the same package; only the picture folder differs between
    // landscape and portrait.
    bigAdData->appId = s.bigAd;
    bigAdDataPortrait->appId = s.bigAd;
    smallAdData->appId = s.smallAd;
    exitAdData->appId = s.exitAd;
    featureAdData->appId = s.featureAd;
    // No callback is passed for these downloads, so a failed one shows the player no toast and
    // keeps the sprite the record had.
    LoadImage(bigAdData, "bigadlandscape", s.bigAd, nullptr);
    LoadImage(bigAdDataPortrait, "bigadportrait", s.bigAd, nullptr);
    LoadImage(smallAdData, "icons", s.smallAd, nullptr);
    LoadImage(featureAdData, "featuread", s.featureAd, nullptr);
    LoadImage(exitAdData, "exitad", s.exitAd, nullptr);

    // Emptied first, so a second settings notice rebuilds the list and does not append to it.
    moregamesAdData.clear();
    const std::string& list = s.moregamesAd;
    // Splits at '|' and skips empty pieces: "a||b" gives "a" and "b", and an empty string gives no
    // entries. After the last piece, start becomes size + 1, which ends the loop.
    for (size_t start = 0; start <= list.size();) {
        size_t bar = list.find('|', start);
        if (bar == std::string::npos) bar = list.size();
        if (bar > start) {
            auto entry = std::make_shared<InHouseAdsData>();
            entry->appId = list.substr(start, bar - start);
            moregamesAdData.push_back(entry);
            LoadImage(entry, "icons", entry->appId, nullptr);
        }
        start = bar + 1;
    }
}

void VexoInHouseAds::LoadImage(std::shared_ptr<InHouseAdsData> data, const std::string& folder, const std::string& id,
                               std::function<void()> callback) {
    StartRoutine(LoadPic(std::move(data), folder, id, std::move(callback)));
}

std::string VexoInHouseAds::PictureAddress(const std::string& imglink, const std::string& folder,
                                           const std::string& id) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(id.size());
    // Unsigned, so bytes above 127 give an index from 8 to 15 below and not a negative one. UTF-8
    // text is encoded byte by byte.
    for (unsigned char c : id) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded += static_cast<char>(c);
        } else {
            // Two uppercase hex digits, high half first: '/' is 0x2F and becomes "%2F".
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return imglink + folder + "/" + encoded + ".jpg";
}

// The parameters are taken by value because the routine outlives the call that started it;
// references to the caller's strings would dangle after the first wait.
Routine VexoInHouseAds::LoadPic(std::shared_ptr<InHouseAdsData> data, std::string folder, std::string id,
                                std::function<void()> callback) {
    const std::string url = PictureAddress(imglink, folder, id);
    auto request = WebRequest::GetPicture(url);
    co_await WaitFor(request);
    std::shared_ptr<Texture2D> texture;
    // Both a failed request and a picture that does not decode leave texture null and are handled
    // alike further down.
    if (request->result() == WebRequestResult::Success) {
        std::string error;
        texture = JpegPicture::Decode(request->text(), &error, folder + "/" + id);
        if (!texture) Log::Warning("VexoInHouseAds: " + url + ": " + error);
    } else {
        // An unreachable host is logged only at debug level, so being offline does not produce a
        // warning for each picture.
        Log::Write(request->unreachable() ? LogLevel::Debug : LogLevel::Warning,
                   "VexoInHouseAds: " + url + ": " + request->error());
    }
    if (texture) {
        if (Application::isEditor()) Log::Info("TextureAdded");
        data->sprite = VexoBridge::ConvertTextureToSprite(texture);
    } else if (callback) {
        VexoBridge::ToastMessage("Image not found for \n" + id);
        data->sprite = nullptr;
    }
    // Runs after success and failure alike, once the sprite is settled, so the callback has to
    // check it for null.
    if (callback) callback();
}

}  // namespace lip
