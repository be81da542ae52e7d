/*
 * Works out a widget's rectangle on demand from its anchors, pivot, sizeDelta and the rectangle
 * above it. rect() and parentRect() call each other up the tree until a canvas or a parent without
 * a RectTransform ends the climb. Nothing is cached, so a change higher up shows at the next call.
 * Reading and setting anchoredPosition both go through AnchorReference(), which keeps them inverse
 * to each other.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"

namespace lip {

LIP_REGISTER_COMPONENT(RectTransform)

namespace {
Vector2 Lerp2(Vector2 a, Vector2 b, Vector2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }
}  // namespace

Rect RectTransform::parentRect() const {
    Transform* t = transform();
    Transform* p = t ? t->parent() : nullptr;
    if (gameObject() && gameObject()->GetComponent<Canvas>()) p = nullptr;  // a canvas spans the screen
    if (p)
        if (auto* pr = p->gameObject()->GetComponent<RectTransform>()) return pr->rect();
    // With no parent rectangle the area is centred on the origin: a 1080 x 1920 screen gives x
    // -540 and y -960.
    Vector2 size = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    if (Canvas* c = gameObject() ? gameObject()->GetComponent<Canvas>() : nullptr) size = c->size();
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

Rect RectTransform::rect() const {
    Vector2 size;
    if (Canvas* c = gameObject() ? gameObject()->GetComponent<Canvas>() : nullptr) {
        size = c->size();
        return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    }
    const Rect pr = parentRect();
    // In a parent 400 wide, anchors 0 to 1 with sizeDelta.x -20 give a width of 380, and pivot 0.5
    // puts the left edge at -190.
    size = Vector2::Scale({pr.width, pr.height}, anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const {
    const Rect pr = parentRect();
    const Vector2 a = Lerp2(anchorMin_, anchorMax_, pivot_);
    return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

Vector2 RectTransform::anchoredPosition() const {
    const Vector3 p = localPosition();
    return Vector2{p.x, p.y} - AnchorReference();
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    Transform* t = transform();
    if (!t) return;
    const Vector2 at = AnchorReference() + p;
    t->SetLocalPosition({at.x, at.y, t->localPosition().z});
}

void RectTransform::LoadAnchoredPosition(Vector2 p) {
    loadedPosition_ = p;
    hasLoadedPosition_ = true;
    SetAnchoredPosition(p);
}

void RectTransform::OnFieldsLoaded() {
    if (hasLoadedPosition_) SetAnchoredPosition(loadedPosition_);
    // Cleared so that a later call cannot pull the widget back to its loaded place.
    hasLoadedPosition_ = false;
}

Vector3 RectTransform::localPosition() const { return transform() ? transform()->localPosition() : Vector3{}; }
void RectTransform::SetLocalPosition(Vector3 p) {
    if (transform()) transform()->SetLocalPosition(p);
}

// anchoredPosition is derived from the anchors, so it must be read before they change and placed
// again afterwards; the local position moves instead. SetAnchorMax and SetPivot follow the same
// order.
void RectTransform::SetAnchorMin(Vector2 a) {
    const Vector2 keep = anchoredPosition();
    anchorMin_ = a;
    SetAnchoredPosition(keep);
}

void RectTransform::SetAnchorMax(Vector2 a) {
    const Vector2 keep = anchoredPosition();
    anchorMax_ = a;
    SetAnchoredPosition(keep);
}

void RectTransform::SetPivot(Vector2 p) {
    const Vector2 keep = anchoredPosition();
    pivot_ = p;
    SetAnchoredPosition(keep);
}

int RectTransform::FindAnimatedProperty(std::string_view property, int& width) {
    width = 2;
    if (property == "anchoredPosition") return 0;
    if (property == "sizeDelta") return 1;
    return -1;
}

// A value that is not supplied keeps its current component, so a count of 1 changes x alone.
void RectTransform::SetAnimatedProperty(int id, const float* v, int count) {
    Vector2 cur = id == 0 ? anchoredPosition() : sizeDelta_;
    if (count > 0) cur.x = v[0];
    if (count > 1) cur.y = v[1];
    if (id == 0) SetAnchoredPosition(cur);
    else if (id == 1) sizeDelta_ = cur;
}

Canvas* RectTransform::canvas() const {
    return gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr;
}

Rect RectTransform::ScreenRect() const {
    Canvas* c = canvas();
    Transform* t = transform();
    if (!c || !t) return {};
    // Must come before rect(), which may take its size from this canvas.
    c->SyncToScreen();
    // Under a root canvas, world space is screen pixels.
    const Rect r = rect();
    // The bounds start inside out, so the first corner replaces both ends.
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    // The two low bits of i pick the corner: 0 is lower left, 3 is upper right.
    for (int i = 0; i < 4; ++i) {
        const Vector3 s = t->TransformPoint({i & 1 ? r.xMax() : r.xMin(), i & 2 ? r.yMax() : r.yMin(), 0});
        lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
        hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace lip
