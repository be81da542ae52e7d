/*
 * Each frame, turns the pointer position into a segment through the scene and paints the surfaces
 * on it. In Nearest mode a separate physics raycast then picks the object to mark or destroy, so
 * painting comes before a cover is removed.
 */
#include "painting/Kroma_ClickToPaint.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

namespace lip {

LIP_REGISTER_COMPONENT(Kroma_ClickToPaint)

Ref<Kroma_Paintable> Kroma_ClickToPaint::currentobj;

// KeyCode::None means no key is required, so it counts as held.
bool KromaHeldOrNone(KeyCode key) { return key == KeyCode::None || Input::GetKey(key); }

void Kroma_ClickToPaint::Update() {
    Camera* camera = Camera::main();
    if (!camera) return;
    // Brush mode repeats while the key is down; otherwise only the frame of the press passes.
    if (!(isbrush ? Input::GetKey(Requires) : Input::GetKeyDown(Requires))) return;
    const Ray ray = camera->ScreenPointToRay(Input::mousePosition());
    const Vector3 start = ray.GetPoint(camera->nearClipPlane);
    const Vector3 end = ray.GetPoint(camera->farClipPlane);
    if (Paint == NearestOrAll::All) {
        Kroma_Paintable::ScenePaintBetweenAll(&Brush, start, end, LayerMask, GroupMask);
        return;
    }
    if (Paint != NearestOrAll::Nearest) return;
    Kroma_Paintable::ScenePaintBetweenNearest(&Brush, start, end, LayerMask, GroupMask);
    // This search uses the default raycast layers, not LayerMask or GroupMask, so its hit need not
    // be the surface just painted.
    if (!Physics::Raycast(ray, hit, Physics::Infinity, Physics::DefaultRaycastLayers)) return;
    GameObject* target = hit.gameObject();
    if (!target) return;
    if (isbrush) {
        if (auto* surface = target->GetComponent<Kroma_Paintable>()) {
            Log::Info("hit");
            currentobj = Ref<Kroma_Paintable>(surface);
            Kroma_Brush::CountFill(surface->fillList);
        }
    }
    if (target->CompareTag("Collider")) Destroy(target);
}

}  // namespace lip
