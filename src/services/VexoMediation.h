#pragma once
// The ad adapter as the bridge sees it: the scene component it forwards ad requests to. No ad network is
// connected yet, so each request is logged and goes no further.
#include "platform/Component.h"
#include "platform/ComponentType.h"

namespace lip {

class VexoMediation : public Component {
    LIP_COMPONENT(VexoMediation, Component)
public:
    static VexoMediation* instance;

    void Awake() override;
    void OnDestroy() override;

    void ShowInterstitialAd();
    void ShowRewardedAd();
    void ShowBanner();
    void DestroyBannerAd();
};

}  // namespace lip
