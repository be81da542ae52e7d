/*
 * Joins the pointer positions of successive frames with evenly spaced stamps. oldMousePosition
 * carries the end of one frame's stretch into the next, and a new press resets it so that separate
 * strokes are not joined.
 */
#include "painting/Kroma_ClickToPaintSubstep.h"

#include "painting/Kroma_Paintable.h"
#include "platform/input/Input.h"

namespace lip {

LIP_REGISTER_COMPONENT(Kroma_ClickToPaintSubstep)

void Kroma_ClickToPaintSubstep::Update() {
    if (!mainCamera) mainCamera = Ref<Camera>(Camera::main());
    // StepSize is a divisor below, so zero, negative and NaN values stop here.
    if (!mainCamera || !(StepSize > 0.0f)) return;
    if (Input::GetKeyDown(Requires)) oldMousePosition = Input::mousePosition().xy();
    if (!Input::GetKey(Requires)) return;
    const Vector2 current = Input::mousePosition().xy();
    const Vector2 move = current - oldMousePosition;
    // A move of 10 with StepSize 4 gives g = 3.5 and four stamps, at t = 0, 0.29, 0.57 and 0.86.
    // The end point is left to the next held frame, and a still pointer gives one stamp.
    const float g = move.Magnitude() / StepSize + 1.0f;
    for (int f = 0; static_cast<float>(f) < g; ++f) {
        const float t = MathUtil::Clamp01(static_cast<float>(f) / g);
        PaintAt(*mainCamera, oldMousePosition + move * t);
    }
    oldMousePosition = current;
}

void Kroma_ClickToPaintSubstep::PaintAt(const Camera& camera, Vector2 screenPoint) {
    const Ray ray = camera.ScreenPointToRay(screenPoint);
    const Vector3 start = ray.GetPoint(camera.nearClipPlane);
    const Vector3 end = ray.GetPoint(camera.farClipPlane);
    if (Paint == NearestOrAll::All)
        Kroma_Paintable::ScenePaintBetweenAll(&Brush, start, end, LayerMask, GroupMask);
    else if (Paint == NearestOrAll::Nearest)
        Kroma_Paintable::ScenePaintBetweenNearest(&Brush, start, end, LayerMask, GroupMask);
}

}  // namespace lip
