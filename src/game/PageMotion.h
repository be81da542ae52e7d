#pragma once
// A page that grows into place, eased, whenever it opens. It runs on real time, since the pause page holds the game
// clock, and it moves nothing but the page's own scale: what the page shows and where its buttons end up are as
// laid out. It leaves as it came, over the same time back down to the same scale, fading; that is only drawn (see
// ExitMotion): the page is closed the moment it is deactivated.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"
#include "platform/motion/Tween.h"
#include "platform/ui/ExitMotion.h"

namespace lip {

class PageMotion : public ExitMotion {
    LIP_COMPONENT(PageMotion, ExitMotion)
public:
    float time = 0.25f;
    float fromScale = 0.8f;  // share of the rest size the page opens from

    void Awake() override;
    void OnEnable() override;
    bool isMoving() const { return tween_.IsAlive(); }
    float exitTime() const override { return time; }
    float exitScale() const override { return fromScale; }

    static void Describe(Fields<PageMotion>& f) {
        f.Field("time", &PageMotion::time).Field("fromScale", &PageMotion::fromScale);
    }

private:
    Vector3 rest_ = Vector3::One();
    TweenRef tween_;
};

}  // namespace lip
