#pragma once
// The drag-to-play hint. While it shows, the game is held at time scale 0; the first press (or a held steering key
// or gamepad stick) lets time run, takes the hint away, and the hand follows the finger along its row for that
// frame.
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

    void Start() override;
    void Update() override;

    static void Describe(Fields<HandIcon>& f) {
        f.Field("rect", &HandIcon::rect).Field("rectArrow", &HandIcon::rectArrow).Field("anim", &HandIcon::anim);
    }

private:
    float yPos = 0.0f;  // the hand's screen height, in pixels
};

}  // namespace lip
