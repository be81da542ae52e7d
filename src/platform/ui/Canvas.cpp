#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/ui/UiEventSystem.h"

namespace lip {

LIP_REGISTER_COMPONENT(Canvas)

float Canvas::scaleFactor() const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    const float w = std::log2(static_cast<float>(Screen::width()) / referenceResolution.x);
    const float h = std::log2(static_cast<float>(Screen::height()) / referenceResolution.y);
    const float m = MathUtil::Clamp01(matchWidthOrHeight);
    return std::exp2(w + (h - w) * m);
}

Vector2 Canvas::size() const {
    const float s = scaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

Vector2 Canvas::CanvasToScreen(Vector2 p) const {
    return p * scaleFactor() + Vector2{Screen::width() * 0.5f, Screen::height() * 0.5f};
}

Vector2 Canvas::ScreenToCanvas(Vector2 p) const {
    return (p - Vector2{Screen::width() * 0.5f, Screen::height() * 0.5f}) / scaleFactor();
}

bool Canvas::isRootCanvas() const {
    Transform* p = transform() ? transform()->parent() : nullptr;
    return !p || !p->gameObject()->GetComponentInParent<Canvas>();
}

void Canvas::SyncToScreen() const {
    Transform* t = transform();
    if (!t || !isRootCanvas()) return;
    const float s = scaleFactor();
    const Vector3 centre{Screen::width() * 0.5f, Screen::height() * 0.5f, 0};
    // Only on change: a write marks every widget below for recomputation.
    if (t->position() != centre) t->SetPosition(centre);
    if (t->lossyScale() != Vector3{s, s, s}) {
        Vector3 parentScale = t->parent() ? t->parent()->lossyScale() : Vector3::One();
        t->SetLocalScale({s / parentScale.x, s / parentScale.y, s / parentScale.z});
    }
    if (t->rotation() != Quaternion::Identity()) t->SetRotation(Quaternion::Identity());
}

void Canvas::OnEnable() {
    SyncToScreen();
    if (UiEventSystem* ui = UiEventSystem::Current()) ui->AddCanvas(this);
}

void Canvas::OnDisable() {
    if (UiEventSystem* ui = UiEventSystem::Current()) ui->RemoveCanvas(this);
}

}  // namespace lip
