/*
 * Works in two units: the screen and its safe area are in pixels, the panel in canvas units, and
 * the canvas's scale factor converts between them. Refresh does the whole fit, and LateUpdate
 * repeats it only when the recorded screen values differ. A change to designSize or reserveBanner
 * alone needs a call to Refresh.
 */
#include "game/FitToSafeArea.h"

#include <algorithm>

#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"

namespace lip {

LIP_REGISTER_COMPONENT(FitToSafeArea)

void FitToSafeArea::Awake() { Refresh(); }

void FitToSafeArea::LateUpdate() {
    if (Screen::safeArea() != fittedFor_ || Screen::width() != fittedWidth_ || Screen::height() != fittedHeight_)
        Refresh();
}

void FitToSafeArea::Refresh() {
    // Recorded before the checks below, so a panel that can't be fitted warns once per screen
    // change and not every frame.
    fittedFor_ = Screen::safeArea();
    fittedWidth_ = Screen::width();
    fittedHeight_ = Screen::height();
    auto* panel = GetComponent<RectTransform>();
    Canvas* canvas = panel ? panel->canvas() : nullptr;
    if (!panel || !canvas || !(designSize.x > 0) || !(designSize.y > 0)) {
        Log::Warning("FitToSafeArea: " + gameObject()->Path() + " needs a RectTransform under a canvas and a design size");
        return;
    }
    const float pixelsPerUnit = canvas->scaleFactor();
    if (!(pixelsPerUnit > 0)) return;
    Rect free = fittedFor_;
    if (reserveBanner) {
        const float strip = SimulatedAdNetwork::BannerHeight(static_cast<float>(fittedWidth_));
        // Only the part of the strip above the safe area's bottom edge is cut: a strip of 150 with
        // free.y at 60 takes 90.
        const float cut = std::max(0.0f, strip - free.y);
        free.y += cut;
        free.height -= cut;
    }
    // The tighter side decides: 900 by 1500 free pixels for a 1000 by 1500 design at one pixel per
    // unit gives 0.9.
    const float k = std::min({1.0f, free.width / (designSize.x * pixelsPerUnit), free.height / (designSize.y * pixelsPerUnit)});
    panel->SetAnchorMin({0.5f, 0.5f});
    panel->SetAnchorMax({0.5f, 0.5f});
    panel->SetSizeDelta(designSize);
    transform()->SetLocalScale({k, k, 1});
    // The free space's centre, in the canvas's units from the screen's centre.
    const Vector2 centre{(free.x + free.width * 0.5f - fittedWidth_ * 0.5f) / pixelsPerUnit,
                         (free.y + free.height * 0.5f - fittedHeight_ * 0.5f) / pixelsPerUnit};
    panel->SetAnchoredPosition(centre);
}

}  // namespace lip
