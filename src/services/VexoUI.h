#pragma once
// The services overlays as the bridge sees them: toasts, the more-games panel, the big ad and the exit ad.
// The overlays themselves are not built yet; each request is logged.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class VexoUI : public Component {
    LIP_COMPONENT(VexoUI, Component)
public:
    static VexoUI* instance;

    void Awake() override;
    void OnDestroy() override;

    void ShowToastMsg(const std::string& msg);
    void ShowMoreGames();
    void ShowExitAd();
    void ButtonCloseExitPic();
    void ShowBigAd();
    // No big ad is ever on screen until the overlay exists.
    bool IsBigAdVisible() const { return false; }
};

}  // namespace lip
