/*
 * Advances progress by the frame's share of duration, wraps or folds it according to the mode,
 * then has Place put the object at that point of the spline. Without a spline, both Update and
 * Place leave everything as it is.
 */
#include "platform/motion/SplineWalker.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace lip {

LIP_REGISTER_COMPONENT(SplineWalker)

void SplineWalker::Update() {
    Spline* s = spline.Get();
    if (!s) return;
    // A duration of zero or less covers the whole spline in one frame.
    const float step = duration > 0 ? Time::deltaTime() / duration : 1.0f;
    switch (mode) {
        case SplineWalkerMode::Once:
            progress = std::min(progress + step, 1.0f);
            break;
        case SplineWalkerMode::Loop:
            progress += step;
            // Exactly 1 is left alone, so the end point can be shown; 1.25 becomes 0.25.
            if (progress > 1.0f) progress -= std::floor(progress);  // keeps the overshoot
            break;
        case SplineWalkerMode::PingPong:
            // From 0.9 going forward, a step of 1.3 gives 2.2, which folds to -0.2 and then to
            // 0.2, going forward again.
            progress += goingForward ? step : -step;
            // A long frame can cross an end more than once; fold until back inside.
            while (progress > 1.0f || progress < 0.0f) {
                if (progress > 1.0f) {
                    progress = 2.0f - progress;
                    goingForward = false;
                } else {
                    progress = -progress;
                    goingForward = true;
                }
            }
            break;
    }
    Place();
}

void SplineWalker::Place() {
    Spline* s = spline.Get();
    if (!s) return;
    Vector3 p = s->GetPoint(progress);
    transform()->SetPosition(p);
    if (lookForward) {
        Vector3 dir = s->GetDirection(progress);
        // The tangent points towards increasing progress, so it is reversed on the way back.
        if (mode == SplineWalkerMode::PingPong && !goingForward) dir = -dir;
        // Coinciding points can give a zero direction; the object then keeps its rotation.
        if (dir.SqrMagnitude() > 0) transform()->LookAt(p + dir);
    }
}

}  // namespace lip
