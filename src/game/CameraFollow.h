#pragma once
// The camera rig of the runner: it eases toward its target along the track and snaps sideways between three
// lanes, so small steering does not shake the view. Scenes wire HandleFollowPoint to turn it round.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace lip {

class CameraFollow : public Component {
    LIP_COMPONENT(CameraFollow, Component)
public:
    static CameraFollow* instance;

    bool stopFollow = false;
    // Lane positions; only their x is used.
    Vector3 followPointLeft;
    Vector3 followPointRight;
    Vector3 followPointMiddle;
    Ref<GameObject> target;
    Vector3 currentPos;
    float speed = 5.0f;
    // Lane thresholds on the target's x: below x the left lane, above y the right one.
    Vector2 targetX;
    bool reverse = false;
    Vector3 lookRotationValue;

    void Awake() override;
    void OnDestroy() override;
    // After Update, so the rig sees where the runner ended up this frame.
    void LateUpdate() override;

    void HandleFollowPoint(bool val) { reverse = val; }
    // The lane x for a target at the given world x.
    float LaneX(float x) const;

    static void Describe(Fields<CameraFollow>& f) {
        using C = CameraFollow;
        f.Field("stopFollow", &C::stopFollow)
            .Field("followPointLeft", &C::followPointLeft)
            .Field("followPointRight", &C::followPointRight)
            .Field("followPointMiddle", &C::followPointMiddle)
            .Field("target", &C::target)
            .Field("currentPos", &C::currentPos)
            .Field("speed", &C::speed)
            .Field("targetX", &C::targetX)
            .Field("reverse", &C::reverse)
            .Field("lookRotationValue", &C::lookRotationValue)
            // Bound from buttons with an int argument: non-zero faces backwards.
            .Method("HandleFollowPoint", &C::HandleFollowPointBy);
    }

private:
    void HandleFollowPointBy(int val) { HandleFollowPoint(val != 0); }
};

}  // namespace lip
