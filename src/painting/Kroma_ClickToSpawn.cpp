/*
 * On a key press, casts the pointer ray and places a copy of the template at the hit; a miss
 * places nothing.
 */
#include "painting/Kroma_ClickToSpawn.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"

namespace lip {

LIP_REGISTER_COMPONENT(Kroma_ClickToSpawn)

void Kroma_ClickToSpawn::Update() {
    if (!mainCamera) mainCamera = Ref<Camera>(Camera::main());
    if (!Prefab || !mainCamera || !Input::GetKeyDown(Requires)) return;
    RaycastHit hit;
    if (!Physics::Raycast(mainCamera->ScreenPointToRay(Input::mousePosition()), hit, Physics::Infinity, RaycastMask))
        return;
    // The copy takes this object's rotation, not the surface's. A hit at height 2 with an upward
    // normal and Offset 0.1 puts it at 2.1.
    Instantiate(Prefab.Get(), hit.point + hit.normal * Offset, transform()->rotation());
}

}  // namespace lip
