#pragma once
// Moves its object along a spline over `duration` seconds of game time. `progress` runs from 0 to 1 along the
// spline; Once stops at 1, Loop starts again at 0, PingPong turns back at each end. With lookForward the object
// faces along the curve. A disabled walker does nothing: its progress holds.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/motion/Spline.h"

namespace lip {

enum class SplineWalkerMode { Once, Loop, PingPong };
template <>
struct EnumNames<SplineWalkerMode> {
    static constexpr bool defined = true;
    static constexpr std::string_view names[] = {"Once", "Loop", "PingPong"};
};

class SplineWalker : public Component {
    LIP_COMPONENT(SplineWalker, Component)
public:
    Ref<Spline> spline;
    float duration = 1;
    float progress = 0;  // normalised position along the spline
    SplineWalkerMode mode = SplineWalkerMode::Once;
    bool lookForward = false;
    bool goingForward = true;  // PingPong: the current direction

    // Places the object at `progress` without advancing.
    void Place();

    void Update() override;

    static void Describe(Fields<SplineWalker>& f) {
        f.Field("spline", &SplineWalker::spline).Field("duration", &SplineWalker::duration)
            .Field("progress", &SplineWalker::progress).Field("mode", &SplineWalker::mode)
            .Field("lookForward", &SplineWalker::lookForward).Field("goingForward", &SplineWalker::goingForward);
    }
};

}  // namespace lip
