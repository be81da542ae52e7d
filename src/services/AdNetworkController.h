#pragma once
// The dormant second ad network: its ids for this app (build settings) and the same ads-enabled rule as the
// adapter. Nothing subscribes it to the settings or reads its decision; it starts nothing.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/RefCodec.h"
#include "services/AdNetworkControllerV3.h"

namespace lip {

class AdNetworkController : public Component {
    LIP_COMPONENT(AdNetworkController, Component)
public:
    static std::string android_App_Id;
    static std::string android_Banner_Id;
    static std::string android_Interstitial_Id;
    static std::string android_Interstitial_Id_Only_Text;
    static std::string android_Rewarded_Interstitial_Id;
    static std::string android_Rewarded_Id;
    static std::string android_OpenAd_Id;
    static std::string ios_App_Id;
    static std::string ios_Banner_Id;
    static std::string ios_Interstitial_Id;
    static std::string ios_Interstitial_Id_Only_Text;
    static std::string ios_Rewarded_Interstitial_Id;
    static std::string ios_Rewarded_Id;
    static std::string ios_OpenAd_Id;

    Ref<AdNetworkControllerV3> adsBridge;  // not used
    bool disableAds = false;

    void ServerCallBack(const std::string& text);

    static void Describe(Fields<AdNetworkController>& f) {
        f.Field("adsBridge", &AdNetworkController::adsBridge).Field("disableAds", &AdNetworkController::disableAds);
    }
};

}  // namespace lip
