#include "game/PageMotion.h"

#include "platform/core/Transform.h"
#include "platform/motion/TweenChain.h"

namespace lip {

LIP_REGISTER_COMPONENT(PageMotion)

void PageMotion::Awake() { rest_ = transform()->localScale(); }

void PageMotion::OnEnable() {
    // Reopened mid-motion: start over from the rest size taken at wake-up, never from a half-grown one.
    tween_.Cancel();
    transform()->SetLocalScale(rest_ * fromScale);
    tween_ = TweenChain::Scale(gameObject(), rest_, time)
                 .SetFrom(rest_ * fromScale)
                 .SetEase(EaseType::easeOutCubic)
                 .SetIgnoreTimeScale(true);
}

}  // namespace lip
