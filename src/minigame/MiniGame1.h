#pragma once
// The lipstick-fitting game. In drag mode the player picks a lipstick up, carries it over the model and lets go
// over a slot to fit it; the level is won once `totalToFill` lipsticks are in. In tap mode each tap on a slot
// sends the next lipstick of `listOfLipstickToFit` into it, and the level never ends.
#include <vector>

#include "minigame/MiniLevelManager.h"
#include "minigame/SubGameManager.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Camera.h"

namespace lip {

class MiniGame1 : public SubGameManager {
    LIP_COMPONENT(MiniGame1, SubGameManager)
public:
    static constexpr float kRayLength = 100.0f;
    static constexpr float kFitTime = 0.1f;
    static constexpr float kTapFitTime = 0.5f;
    static constexpr float kSuccessDelay = 0.5f;
    static constexpr float kPageDelay = 1.5f;
    static constexpr int kLevelCoins = 200;
    // Where the help circle waits while there is nothing under the dragged lipstick.
    static constexpr Vector3 kOutOfSight{10000, 100000, 1000};

    std::vector<Ref<MiniLevelManager>> levels;
    Ref<MiniLevelManager> currentLevel;
    std::vector<Ref<GameObject>> listOfLipstickToFit;
    Ref<Camera> cam;
    bool useDrag = true;
    Ref<GameObject> dragObject;
    Ref<GameObject> dragPoint;
    Ref<GameObject> helpHitCircle;
    Ref<Camera> dragCamera;
    Vector3 dragStartPos;
    std::vector<Ref<GameObject>> listOfFitEffect;

    void Start() override;
    void Update() override;

    GameObject* GetFitEffect() const;

    static void Describe(Fields<MiniGame1>& f) {
        using M = MiniGame1;
        f.Field("levels", &M::levels)
            .Field("currentLevel", &M::currentLevel)
            .Field("listOfLipstickToFit", &M::listOfLipstickToFit)
            .Field("cam", &M::cam)
            .Field("useDrag", &M::useDrag)
            .Field("dragObject", &M::dragObject)
            .Field("dragPoint", &M::dragPoint)
            .Field("helpHitCircle", &M::helpHitCircle)
            .Field("dragCamera", &M::dragCamera)
            .Field("dragStartPos", &M::dragStartPos)
            .Field("listOfFitEffect", &M::listOfFitEffect);
    }

private:
    void MoveDragPoint();
    void DragMode();
    void TapMode();
    // The ray from above the dragged lipstick down through it, which finds the slot it would drop into.
    bool CastBelowDragged(RaycastHit& hit) const;
    void Release();
    // Turns the slot's collider off and places a free fit effect on it; the effect shows when the fit lands.
    GameObject* PrepareSlot(GameObject* slot);
    Routine Ending();
};

}  // namespace lip
