/*
 * Holds the runner's state and declares what other code may do to it. Behaviour enters by two
 * routes: the overridden component callbacks, and direct calls from machines, which use EmptyOut,
 * ChangeHolderTO and EnableShadeWithColor when the runner itself touches them. Describe binds the
 * public fields, apart from playerParent, and four methods to string keys, while the private
 * members are reachable only through code.
 */
#pragma once
// The running character. Its parent carries it forward; the character itself only moves sideways inside the
// parent while the player drags. It owns the chain of carried lipsticks (index 0 nearest the character) and its
// own lipstick, whose shade, shape and holder the machines change.
#include <string>
#include <vector>

#include "platform/assets/Material.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "platform/motion/Animator.h"
#include "platform/motion/SplineWalker.h"
#include "platform/motion/Tween.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Text.h"
#include "runner/CollactableData.h"
#include "runner/PlayerFeatureScriptable.h"

namespace lip {

// Declared only, since this header uses them just by pointer and reference. A source file that
// looks inside a collider has to include its header itself, as Machine.cpp does.
class Collider;
struct Collision;

class Player : public Component {
    LIP_COMPONENT(Player, Component)
public:
    // Refers to shared tuning, so a write through this reference changes every character that
    // points at the same template.
    Ref<PlayerFeatureScriptable> playerFeature;
    Ref<GameObject> followPoint;
    Ref<Animator> anim;
    // Both ends are signed positions rather than distances: the defaults run from -2 to 2, a span
    // of 4 units.
    Vector2 boundaryX{-2.0f, 2.0f};
    int modeIndex = 0;
    bool die = false;
    // Independent of isFinish: the two are plain flags with their own keys, and setting one leaves
    // the other as it was.
    bool finish = false;
    bool isFinish = false;
    Ref<Camera> cam;
    // Has no entry in Describe, unlike the fields around it, so it must be assigned from code.
    Ref<Transform> playerParent;
    float offsetCameraForward = 0.0f;
    Ref<GameObject> moneyTag;
    Ref<GameObject> camFinishPoint;
    Ref<Text> textCurrentMoney;
    std::vector<Ref<CollactableData>> collectedItems;
    Ref<Transform> movetopoint;
    EaseType easeType = EaseType::easeOutExpo;
    Ref<GameObject> mainPlayer;
    std::vector<Color> applyColours;
    Ref<SplineWalker> splineWalker;
    std::vector<Ref<Renderer>> renShade;
    std::vector<Ref<Renderer>> renHolder;
    // Shown some time after a death, so the player has a way back into the level.
    Ref<GameObject> retryButton;
    float retryDelay = 1.5f;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;
    void OnCollisionEnter(const Collision& collision) override;

    void SetPlayerByMode();
    // Not an override, unlike OnTriggerEnter, so it runs only where code calls it explicitly.
    void OnChildTriggerEnter(Collider* other);
    void SetSubPlayers(GameObject* obj);
    void RemoveFromCollectable(GameObject* obj);
    // Called by the arm, fire and selling machines when the runner touches them, not when a
    // carried lipstick does; those go through the lipstick's own GrabBy. It is also bound by name
    // in Describe.
    void EmptyOut();
    void PlayerHit();
    void FinishEvent();
    void ApplyLibstis();
    void SetColour();
    // Takes no price, whereas the lipstick's method of the same name is also given the machine's
    // costIncreaseBy.
    void ChangeHolderTO(const std::vector<Ref<Renderer>>& ren);
    // The shade comes first and the shape second; both are ints, so swapped arguments still
    // compile. ShadeMachine passes its shadeId unchanged, so -1, its mark for a shape machine, can
    // arrive here as id.
    void EnableShadeWithColor(int id, int shapeId);
    void HandleFollowPoint();
    void SetIsChild(bool val);
    // Does nothing, but Describe takes its address, so removing it means removing that binding
    // too.
    void PutEffectOnDeath() {}

    int currentShadeId() const { return currentShadeId_; }
    bool startanim() const { return startanim_; }
    bool stopCameraMove() const { return stopCameraMove_; }
    Vector3 currentPos() const { return currentPos_; }

    static void Describe(Fields<Player>& f) {
        using P = Player;
        // The quoted keys are separate from the C++ names: renaming a member leaves its key alone,
        // while editing a key changes the name that data must use.
        f.About("The runner: moves down the track, steers by drag, collects lipsticks into its line and reacts to "
                "the end markers.")
            .Field("playerFeature", &P::playerFeature, "speeds and steering sensitivity (the RunnerTuning template)")
            .Field("followPoint", &P::followPoint)
            .Field("anim", &P::anim)
            .Field("boundaryX", &P::boundaryX, "how far left (x) and right (y) the runner may steer")
            .Field("modeIndex", &P::modeIndex, "copied from GameManager.modeindex every frame")
            .Field("die", &P::die)
            .Field("finish", &P::finish)
            .Field("isFinish", &P::isFinish)
            .Field("cam", &P::cam, "the camera that follows the runner")
            .Field("offsetCameraForward", &P::offsetCameraForward)
            .Field("moneyTag", &P::moneyTag, "the tag over the runner's head that shows the run's coins")
            .Field("camFinishPoint", &P::camFinishPoint, "where the camera goes for the mountain finish")
            .Field("textCurrentMoney", &P::textCurrentMoney, "the money tag's text")
            .Field("collectedItems", &P::collectedItems)
            .Field("movetopoint", &P::movetopoint)
            .Field("easeType", &P::easeType)
            .Field("mainPlayer", &P::mainPlayer, "the runner's body, turned and coloured by machines")
            .Field("applyColours", &P::applyColours)
            .Field("splineWalker", &P::splineWalker)
            .Field("renShade", &P::renShade, "the body's shade renderers, one per tip shape")
            .Field("renHolder", &P::renHolder, "the body's case renderers")
            .Field("retryButton", &P::retryButton)
            .Field("retryDelay", &P::retryDelay)
            .Method("HandleFollowPoint", &P::HandleFollowPoint)
            .Method("SetIsChild", &P::SetIsChild)
            .Method("EmptyOut", &P::EmptyOut)
            .Method("PutEffectOnDeath", &P::PutEffectOnDeath);
    }

private:
    Routine ShowRetryLater();
    Routine EnableWalkerLater();

    Vector3 currentPos_;
    bool startanim_ = false;
    bool stopCameraMove_ = false;
    bool retryScheduled_ = false;
    float applycapicaty_ = 0.0f;
    int colorindex_ = 0;
    // Starts outside the range of real ids, because 0 is a valid shade.
    int currentShadeId_ = -1;
};

}  // namespace lip
