#include "game/HandIcon.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"

namespace lip {

LIP_REGISTER_COMPONENT(HandIcon)

namespace {
// Under a root canvas a widget's world position is its screen position in pixels, once the canvas sits over
// the screen as it is now.
Transform* ScreenPlaced(RectTransform* r) {
    if (Canvas* c = r->canvas()) c->SyncToScreen();
    return r->transform();
}
}  // namespace

void HandIcon::Start() {
    if (rect) yPos = ScreenPlaced(rect.Get())->position().y;
    shown_ = 0;
    if (holdsGame) Time::SetTimeScale(0);
}

void HandIcon::Dismiss() {
    if (holdsGame) Time::SetTimeScale(1);
    if (rectArrow) rectArrow->gameObject()->SetActive(false);
    if (anim) anim->SetEnabled(false);
    gameObject()->SetActive(false);
}

void HandIcon::Update() {
    if (!holdsGame) {
        shown_ += Time::unscaledDeltaTime();
        if (shown_ >= showFor || Input::GetAxisRaw("Horizontal") != 0.0f) {
            Dismiss();
            return;
        }
    }
    // A steering key or a gamepad has no pointer to press, so holding one starts the run too.
    const bool pointer = Input::GetMouseButton(0);
    if (!pointer && Input::GetAxisRaw("Horizontal") == 0.0f) return;
    // Without an animator the hint still has to give way at the first press, or the game would stay held.
    if (!anim || anim->enabled()) Dismiss();
    if (rect && pointer) ScreenPlaced(rect.Get())->SetPosition({Input::mousePosition().x, yPos, 0});
}

}  // namespace lip
