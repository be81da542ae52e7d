#pragma once
// Fits a page's content into what the player can see: the screen's safe area, less the ad banner's strip at the
// bottom. The content is laid out for `designSize` canvas units around its centre; it is scaled down (never up)
// to fit and centred in the free space, again whenever the screen or its safe area changes.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace lip {

class FitToSafeArea : public Component {
    LIP_COMPONENT(FitToSafeArea, Component)
public:
    Vector2 designSize{1000, 1500};
    bool reserveBanner = true;

    void Awake() override;
    void LateUpdate() override;
    // Fits now.
    void Refresh();

    static void Describe(Fields<FitToSafeArea>& f) {
        f.Field("designSize", &FitToSafeArea::designSize).Field("reserveBanner", &FitToSafeArea::reserveBanner);
    }

private:
    Rect fittedFor_{0, 0, 0, 0};
    int fittedWidth_ = 0, fittedHeight_ = 0;
};

}  // namespace lip
