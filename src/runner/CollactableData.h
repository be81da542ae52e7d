#pragma once
// A lipstick. Loose on the track it waits for the character, or a lipstick already carried, to touch its trigger
// child (tagged "Collectable"); then it joins the far end of the chain and follows the one before it. Its own
// `collider`, on the root, is off while loose and on while carried: it is what meets machines, obstacles and the
// loose lipsticks it collects.
#include <string>
#include <vector>

#include "platform/assets/Material.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Renderer.h"

namespace lip {

class Collider;
class Player;

class CollactableData : public Component {
    LIP_COMPONENT(CollactableData, Component)
public:
    // The chain spacing along the track and the follow rates of the first lipstick and of the others.
    static constexpr float kSpacing = 0.6f;
    static constexpr float kLeadRate = 120.0f;
    static constexpr float kFollowRate = 12.0f;

    Ref<GameObject> objectToFollow;
    int costOfMine = 1;
    int id = 0;
    int currentShadeId = -1;
    std::vector<Ref<Renderer>> renShade;
    std::vector<Ref<Renderer>> renHolder;
    int currentShapeId = 0;
    Ref<GameObject> obstacleEffectPoint;
    Ref<BoxCollider> collider;
    bool isAttached = false;

    void Update() override;
    void OnTriggerEnter(Collider* other) override;

    void AttachIt(Player* p);
    void UpdateObjectToFollow();
    void GrabBy(GameObject* machine, const std::string& grabId);
    void ChangeHolderTO(const std::vector<Ref<Renderer>>& ren, int costIncreaseBy);
    void EnableShadeWithColor(int shadeId, int shapeId, int costIncreaseBy);

    Player* currentPlayer() const;
    bool isFinish() const { return isFinish_; }

    static void Describe(Fields<CollactableData>& f) {
        using C = CollactableData;
        f.Field("objectToFollow", &C::objectToFollow)
            .Field("costOfMine", &C::costOfMine)
            .Field("id", &C::id)
            .Field("currentShadeId", &C::currentShadeId)
            .Field("renShade", &C::renShade)
            .Field("renHolder", &C::renHolder)
            .Field("currentShapeId", &C::currentShapeId)
            .Field("obstacleEffectPoint", &C::obstacleEffectPoint)
            .Field("collider", &C::collider)
            .Field("isAttached", &C::isAttached);
    }

private:
    Ref<Player> currentPlayer_;
    Vector3 nextPos_;
    float currentX_ = 0.0f;
    bool isFinish_ = false;
};

}  // namespace lip
