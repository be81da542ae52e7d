/*
 * Walks the active objects under the roots once, depth first, sorting them into widgets to judge
 * and opaque stretched panels, each stamped with its place in the drawing order. A second pass
 * drops the widgets that a later panel covers. The rest are measured in screen pixels against the
 * screen, safe area and banner, then against one another. An empty result means no rule was
 * broken.
 */
#include "platform/ui/LayoutCheck.h"

#include <algorithm>
#include <functional>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace lip {

namespace {

struct Widget {
    GameObject* go;
    Rect rect;
    const char* kind;
};

// Differing on one axis is enough: anchors (0, 0) to (1, 0) stretch.
bool Stretches(const RectTransform& rt) {
    return rt.anchorMin().x != rt.anchorMax().x || rt.anchorMin().y != rt.anchorMax().y;
}

bool HasWidgetChildren(GameObject* go) {
    for (Transform* t : go->transform()->children())
        if (t->gameObject()->activeInHierarchy() && t->gameObject()->GetComponent<RectTransform>()) return true;
    return false;
}

// The first match wins, so a button that also has a picture is reported as a button. A disabled or
// non-interactable button falls through and may still count as text or an icon; null keeps the
// object out of the check.
const char* KindOf(GameObject* go, const RectTransform& rt) {
    if (auto* b = go->GetComponent<Button>(); b && b->enabled() && b->interactable) return "button";
    if (auto* t = go->GetComponent<Text>(); t && t->enabled() && !t->text.empty() && t->color.a > 0.05f) return "text";
    // An icon: a small picture of its own, not a backdrop that holds other widgets.
    if (auto* i = go->GetComponent<Image>();
        i && i->enabled() && i->sprite && i->color.a > 0.05f && !Stretches(rt) && !HasWidgetChildren(go))
        return "icon";
    return nullptr;
}

bool IsAncestor(const GameObject* a, const GameObject* b) {
    for (Transform* t = b->transform()->parent(); t; t = t->parent())
        if (t->gameObject() == a) return true;
    return false;
}

// Negative when there is a gap: 0..10 and 8..20 give 2, while 0..10 and 12..20 give -2.
float Overlap(float a0, float a1, float b0, float b1) { return std::min(a1, b1) - std::max(a0, b0); }

bool Inside(const Rect& inner, const Rect& outer, float tol) {
    return inner.x >= outer.x - tol && inner.y >= outer.y - tol && inner.x + inner.width <= outer.x + outer.width + tol &&
           inner.y + inner.height <= outer.y + outer.height + tol;
}

bool Meets(const Rect& a, const Rect& b, float tol) {
    return Overlap(a.x, a.x + a.width, b.x, b.x + b.width) > tol && Overlap(a.y, a.y + a.height, b.y, b.y + b.height) > tol;
}

}  // namespace

std::vector<std::string> CheckLayout(const std::vector<GameObject*>& roots, const LayoutRules& rules) {
    std::vector<Widget> widgets;
    // Opaque panels, in drawing order: what one of them hides is not on show.
    std::vector<std::pair<size_t, Widget>> panels;
    std::vector<size_t> order;
    size_t drawn = 0;
    std::function<void(GameObject*)> walk = [&](GameObject* go) {
        if (!go->activeInHierarchy()) return;
        if (auto* rt = go->GetComponent<RectTransform>()) {
            if (!Stretches(*rt)) {
                if (const char* kind = KindOf(go, *rt)) {
                    widgets.push_back({go, rt->ScreenRect(), kind});
                    order.push_back(drawn);
                }
            } else if (auto* i = go->GetComponent<Image>(); i && i->enabled() && i->color.a >= 0.95f) {
                panels.push_back({drawn, {go, rt->ScreenRect(), "panel"}});
            }
        }
        // Counts each active object, with or without a rectangle, and parents before children, so
        // a higher number means drawn later.
        drawn++;
        for (Transform* t : go->transform()->children()) walk(t->gameObject());
    };
    for (GameObject* r : roots)
        if (r) walk(r);
    std::vector<Widget> shown;
    for (size_t i = 0; i < widgets.size(); ++i) {
        bool hidden = false;
        // One panel must cover the whole widget by itself, with no tolerance: two panels hiding
        // half each leave it on show. A widget stamped 3 can be hidden by panel 7 but not by panel
        // 2.
        for (const auto& [at, panel] : panels)
            hidden = hidden || (at > order[i] && !IsAncestor(panel.go, widgets[i].go) && Inside(widgets[i].rect, panel.rect, 0));
        if (!hidden) shown.push_back(widgets[i]);
    }
    widgets = std::move(shown);

    std::vector<std::string> faults;
    const float tol = rules.tolerance;
    auto name = [](const Widget& w) { return std::string(w.kind) + " \"" + w.go->Path() + "\""; };
    for (const Widget& w : widgets) {
        // A widget off the screen is not reported again for the safe area, but the banner test is
        // separate and can add a second line.
        if (!Inside(w.rect, rules.screen, tol)) faults.push_back(name(w) + " is partly off the screen");
        else if (!Inside(w.rect, rules.safeArea, tol)) faults.push_back(name(w) + " is outside the safe area");
        if (rules.banner.width > 0 && Meets(w.rect, rules.banner, tol)) faults.push_back(name(w) + " is under the banner");
    }
    // Starting j after i reports each overlapping pair once.
    for (size_t i = 0; i < widgets.size(); ++i)
        for (size_t j = i + 1; j < widgets.size(); ++j) {
            const Widget& a = widgets[i];
            const Widget& b = widgets[j];
            if (IsAncestor(a.go, b.go) || IsAncestor(b.go, a.go)) continue;
            if (Meets(a.rect, b.rect, tol)) faults.push_back(name(a) + " and " + name(b) + " overlap");
        }
    return faults;
}

}  // namespace lip
