#include "game/ScreenFollow.h"

namespace lip {

LIP_REGISTER_COMPONENT(ScreenFollow)

void ScreenFollow::LateUpdate() {
    Camera* camera = cam ? cam.Get() : Camera::main();
    if (!camera || !target) return;
    Vector3 p = camera->WorldToScreenPoint(target->position() + worldOffset);
    if (p.z <= 0) return;
    // A root canvas maps world space to screen pixels, so the projected point is the widget's world position.
    transform()->SetPosition({p.x + screenOffset.x, p.y + screenOffset.y, 0});
}

}  // namespace lip
