#pragma once
// The drag-to-play hint. While it shows, the game is held at time scale 0; the first press (or a held steering key
// or gamepad stick) lets time run, takes the hint away, and the hand follows the finger along its row for that
// frame.
// With holdsGame off the run goes on under the hint, so the press that started it is the only one needed; the
// hint then steps aside at the first press or steer, or after showFor seconds of real time.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/motion/Animator.h"
#include "platform/ui/RectTransform.h"

namespace lip {

class HandIcon : public Component {
    LIP_COMPONENT(HandIcon, Component)
public:
    Ref<RectTransform> rect;
    Ref<RectTransform> rectArrow;
    Ref<Animator> anim;
    bool holdsGame = true;
    float showFor = 2.5f;

    void Start() override;
    void Update() override;

    static void Describe(Fields<HandIcon>& f) {
        f.Field("rect", &HandIcon::rect).Field("rectArrow", &HandIcon::rectArrow).Field("anim", &HandIcon::anim)
            .Field("holdsGame", &HandIcon::holdsGame).Field("showFor", &HandIcon::showFor);
    }

private:
    float yPos = 0.0f;  // the hand's screen height, in pixels
    float shown_ = 0.0f;
    void Dismiss();
};

}  // namespace lip
