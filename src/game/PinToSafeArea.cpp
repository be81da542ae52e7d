#include "game/PinToSafeArea.h"

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"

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
    // A widget keeps its local position when its parent's rectangle changes; put every widget inside back at its
    // anchored position, so what is pinned to the panel's top edge comes down with it.
    std::vector<std::pair<RectTransform*, Vector2>> inside;
    std::function<void(Transform*)> collect = [&](Transform* t) {
        for (Transform* c : t->children()) {
            if (auto* crt = c->gameObject()->GetComponent<RectTransform>()) inside.push_back({crt, crt->anchoredPosition()});
            collect(c);
        }
    };
    collect(Panel->transform());
    Panel->SetAnchorMin({r.x / w, r.y / h});
    Panel->SetAnchorMax({(r.x + r.width) / w, (r.y + r.height) / h});
    for (auto& [crt, at] : inside) crt->SetAnchoredPosition(at);
}

}  // namespace lip
