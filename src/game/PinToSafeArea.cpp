#include "game/PinToSafeArea.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"

namespace lip {

LIP_REGISTER_COMPONENT(PinToSafeArea)

void PinToSafeArea::Awake() {
    Panel = GetComponent<RectTransform>();
    if (!Panel) Log::Warning("PinToSafeArea: " + gameObject()->Path() + " has no RectTransform to pin");
    Refresh();
}

void PinToSafeArea::Refresh() {
    const Rect safeArea = Screen::safeArea();
    if (safeArea != LastSafeArea) ApplySafeArea(safeArea);
}

void PinToSafeArea::ApplySafeArea(Rect r) {
    LastSafeArea = r;
    if (!Panel) return;
    // The screen is never smaller than a pixel, so the fractions are always defined.
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    Panel->SetAnchorMin({r.x / w, r.y / h});
    Panel->SetAnchorMax({(r.x + r.width) / w, (r.y + r.height) / h});
}

}  // namespace lip
