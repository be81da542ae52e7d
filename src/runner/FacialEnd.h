#pragma once
// The face that ends some levels. Carried lipsticks reach its "Apply" volume ahead of the runner; one at a time,
// with the line frozen, each flies to the lips, colours them and vanishes, and the counter shows 1X, 2X, ... Time
// runs at 5 while six or more are still to come. The runner's arrival starts the lips loop and hands over to the
// game manager's end sequence with the number of lipsticks that entered, once all of them are applied. Each
// lipstick counts once: on entry it leaves the line and waits in the zone for its turn.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/motion/Animator.h"
#include "platform/ui/Text.h"
#include "runner/CollactableData.h"
#include "runner/FacialController.h"
#include "runner/machines/Machine.h"

namespace lip {
class Player;
}

namespace lip {

class FacialEnd : public Machine {
    LIP_COMPONENT(FacialEnd, Machine)
public:
    static FacialEnd* instance;

    Ref<GameObject> lipstickPoint;
    Ref<GameObject> lipsEffect;
    Ref<Text> textX;
    Ref<Animator> textXAnim;
    Ref<GameObject> camFinishPoint;
    Ref<GameObject> pointToLoadMoney;
    std::vector<Ref<CollactableData>> listOfLipsticks;
    Ref<FacialController> facialController;
    Ref<GameObject> finishEffect;
    // Cleared by the controller once a lipstick is applied; the next may then set off.
    bool isInProgress = false;
    // Where the runner's money tag sits over the runner while the lipsticks go to the lips (its ScreenFollow
    // offset): beside the lips, which the tag would cover from the following camera. Zero leaves it in place.
    Vector3 moneyTagOffset;

    void Start() override;
    void OnDestroy() override;
    void Update() override;

    void OnObjectTrigger(Collider* col, TriggerMachine* machine) override;
    void OnReached(GameObject* colObj, CollactableData* cData);
    void CallBackLipstickApplied() { isInProgress = false; }

    int currentLipstic() const { return currentLipstic_; }
    int currentX() const { return currentX_; }

    static void Describe(Fields<FacialEnd>& f) {
        using F = FacialEnd;
        f.Field("lipstickPoint", &F::lipstickPoint)
            .Field("lipsEffect", &F::lipsEffect)
            .Field("textX", &F::textX)
            .Field("textXAnim", &F::textXAnim)
            .Field("camFinishPoint", &F::camFinishPoint)
            .Field("pointToLoadMoney", &F::pointToLoadMoney)
            .Field("listOfLipsticks", &F::listOfLipsticks)
            .Field("facialController", &F::facialController)
            .Field("finishEffect", &F::finishEffect)
            .Field("moneyTagOffset", &F::moneyTagOffset,
                   "the money tag's offset from the runner while the lips take the lipsticks; zero: unchanged")
            .Method("CallBackLipstickApplied", &F::CallBackLipstickApplied);
    }

private:
    Routine EndSequence();
    bool HasEntered(const CollactableData* item) const;
    void Hold(CollactableData* item);
    bool AllApplied() const;
    // Glides the runner's money tag to `offset` from the runner; returns the offset it had.
    Vector3 MoveMoneyTag(Player* runner, Vector3 offset);

    int currentLipstic_ = 0;
    int currentX_ = 0;
    bool runnerArrived_ = false;
    bool missingPointLogged_ = false;
    Vector3 tagRestOffset_;
};

}  // namespace lip
