#include "services/VexoMediation.h"

#include "platform/Log.h"

namespace lip {

LIP_REGISTER_COMPONENT(VexoMediation)

VexoMediation* VexoMediation::instance = nullptr;

void VexoMediation::Awake() { instance = this; }

void VexoMediation::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void VexoMediation::ShowInterstitialAd() { Log::Info("VexoMediation: interstitial requested; no ad network connected"); }
void VexoMediation::ShowRewardedAd() { Log::Info("VexoMediation: rewarded video requested; no ad network connected"); }
void VexoMediation::ShowBanner() { Log::Info("VexoMediation: banner requested; no ad network connected"); }
void VexoMediation::DestroyBannerAd() { Log::Info("VexoMediation: banner removed; no ad network connected"); }

}  // namespace lip
