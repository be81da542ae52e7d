/*
 * On a key press, creates a copy of the template facing along the pointer ray and gives its body a
 * starting velocity.
 */
#include "painting/Kroma_ClickToThrow.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"

namespace lip {

LIP_REGISTER_COMPONENT(Kroma_ClickToThrow)

void Kroma_ClickToThrow::Update() {
    if (!mainCamera) mainCamera = Ref<Camera>(Camera::main());
    if (!Prefab || !mainCamera || !Input::GetKeyDown(Requires)) return;
    const Ray ray = mainCamera->ScreenPointToRay(Input::mousePosition());
    GameObject* copy = Instantiate(Prefab.Get(), ray.origin, Quaternion::LookRotation(ray.direction));
    if (!copy) return;
    // The rotation set above makes forward the ray direction, so Speed acts along the ray. A copy
    // without a Rigidbody gets no velocity.
    if (auto* body = copy->GetComponent<Rigidbody>()) body->velocity = copy->transform()->forward() * Speed;
}

}  // namespace lip
