#pragma once
// The painting end of a level. When its level comes up it hands the character its spline walker and the game
// manager its brush; once the character has reached the "Finish" volume it brings the camera round to the canvas
// and starts the brush with the walker, and when the walker reaches the end of its spline it ends the level
// through GameManager::OnFinish, so the coins, the level-complete page and the next level follow as after the
// other ends. Nothing else ends a painting level.
#include "painting/Kroma_PaintBetween.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/RefCodec.h"
#include "platform/motion/SplineWalker.h"

namespace lip {

class PaintFinish : public Component {
    LIP_COMPONENT(PaintFinish, Component)
public:
    Ref<SplineWalker> walker;
    Ref<Kroma_PaintBetween> brush;  // starts disabled: it paints only while the walker moves
    Ref<Transform> movetopoint;     // the character's pose at the finish (optional)
    Ref<GameObject> camPoint;       // where the camera watches the canvas from
    Ref<GameObject> moneyPoint;     // where the level's coins fly from
    float camTime = 1.2f;
    bool arrived = false;
    bool reported = false;

    void OnEnable() override;
    void Update() override;

    static void Describe(Fields<PaintFinish>& f) {
        using P = PaintFinish;
        f.Field("walker", &P::walker).Field("brush", &P::brush).Field("movetopoint", &P::movetopoint)
            .Field("camPoint", &P::camPoint).Field("moneyPoint", &P::moneyPoint).Field("camTime", &P::camTime)
            .Field("arrived", &P::arrived).Field("reported", &P::reported);
    }
};

}  // namespace lip
