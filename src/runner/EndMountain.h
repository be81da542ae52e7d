#pragma once
// The mountain of numbered boxes that ends some levels. Built at start, one box per 10 of money, each 0.7 higher
// than the one below; the runner climbs one box per 10 of the run's money, 0.1 s a box, and then the end sequence
// takes over. Money beyond the top box is not climbed: the climb stops at the top box.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/render/Camera.h"
#include "runner/ColorDataAndRange.h"
#include "runner/MountainContent.h"

namespace lip {

class EndMountain : public Component {
    LIP_COMPONENT(EndMountain, Component)
public:
    static EndMountain* instance;

    Ref<GameObject> prefabMoney;
    std::vector<MountainContent> listOfBoxes;
    Ref<GameObject> prefabBox;
    std::vector<ColorDataAndRange> colorData;
    int noOfBox = 20;
    bool startIt = false;
    int till = 20;
    bool isInAction = false;
    Ref<Camera> cam;
    Ref<GameObject> point;
    float cameraZ = 12.0f;
    float cameraSpeed = 12.0f;
    Ref<GameObject> player;

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void Start() override;
    void Update() override;

    Color GetColor(int colorId, int boxId) const;
    // How many boxes a climb of `till` really climbs.
    int BoxesToClimb() const;

    static void Describe(Fields<EndMountain>& f) {
        using E = EndMountain;
        f.Field("prefabMoney", &E::prefabMoney)
            .Field("prefabBox", &E::prefabBox)
            .Field("colorData", &E::colorData)
            .Field("noOfBox", &E::noOfBox, "how many numbered boxes it stacks")
            .Field("startIt", &E::startIt)
            .Field("till", &E::till)
            .Field("isInAction", &E::isInAction)
            .Field("cam", &E::cam, "the scene's camera, which follows the climb; set it in the instance's overrides")
            .Field("point", &E::point)
            .Field("cameraZ", &E::cameraZ)
            .Field("cameraSpeed", &E::cameraSpeed)
            .Field("player", &E::player);
    }

private:
    Routine StartTheAnimation();
};

}  // namespace lip
