#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "platform/assets/Material.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Text.h"
#include "runner/CollactableData.h"
#include "runner/FacialController.h"
#include "runner/FacialEnd.h"
#include "runner/Player.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

const Color kBlue{0, 0, 1, 1};
constexpr float kFaceZ = 30;

// The shipped lipstick and face on a bare level. The runner's body has the game's size: larger than a lipstick
// all round, so it meets any zone no later than the lipstick carried at its own position, the last to reach
// the face.
std::string Level(int lipsticks) {
    std::string items;
    for (int i = 0; i < lipsticks; ++i)
        items += R"(, {"id": )" + std::to_string(100 + i) + R"(, "template": "Lipstick", "transform": {"position": [0, 0, )" +
                 std::to_string(2.0f + 1.2f * static_cast<float>(i)) + "]}}";
    return R"({"name": "Game", "objects": [
      {"id": 1, "name": "GameManager", "components": [{"type": "GameManager", "CurrentPlayer": 31, "cam": 2,
        "modeindex": 3, "shadeColor": ["#FF0000", "#00FF00", "#0000FF"],
        "shadeRimColor": ["#110000", "#001100", "#000011"]}]},
      {"id": 2, "name": "Main Camera", "transform": {"position": [0, 6.2, -9.5], "rotation": [22, 0, 0]},
       "components": [{"type": "Camera"}]},
      {"id": 3, "name": "Tuning", "components": [{"type": "PlayerFeatureScriptable", "forwardSpeed": 8,
        "leftRightSpeed": 10, "touchSensitivity": 0.5}]},
      {"id": 30, "name": "PlayerRoot", "children": [
        {"id": 31, "name": "Player", "active": false,
         "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false},
                        {"type": "BoxCollider", "center": [0, 1.1875, 0], "size": [0.9, 2.375, 0.9]},
                        {"type": "Player", "playerFeature": 3, "cam": 2, "boundaryX": [-2.4, 2.4]}]}]},
      {"id": 40, "template": "Face", "transform": {"position": [0, 0, )" + std::to_string(kFaceZ) + "]}}" + items +
           "]}";
}

class FaceTemplateTest : public ::testing::Test {
protected:
    // Collects `lipsticks`, shades them (the one carried at the runner blue, the others red and green in turn)
    // and runs into the face, noting the time scale as each lipstick enters; returns once the end has played.
    void Run(int lipsticks) {
        ASSERT_TRUE(h.LoadSceneText(Level(lipsticks)));
        h.Step();
        gm = GameManager::instance;
        face = FacialEnd::instance;
        ASSERT_NE(face, nullptr);
        player = gm->CurrentPlayer.Get();
        gm->TapToPlay();
        h.StepSeconds(0.3 + 0.15 * lipsticks);
        ASSERT_EQ(player->collectedItems.size(), static_cast<size_t>(lipsticks));
        for (int i = 0; i < lipsticks; ++i)
            player->collectedItems[static_cast<size_t>(i)]->EnableShadeWithColor(i == 0 ? 2 : (i - 1) % 2, 0, 1);

        int entered = 0;
        for (int frame = 0; frame < 60 * 30 && player->enabled(); ++frame) {
            h.Step();
            if (Time::timeScale() != 1.0f && Time::timeScale() != 5.0f) oddScales++;
            maxScale = std::max(maxScale, Time::timeScale());
            for (; entered < face->currentLipstic(); ++entered) scaleOnEntry.push_back(Time::timeScale());
        }
        ASSERT_FALSE(player->enabled()) << "the runner never arrived";
        h.StepSeconds(4.0);
    }
    Color Lips() {
        auto& mats = face->facialController->ren->materials();
        return mats[static_cast<size_t>(face->facialController->matNo)]->color();
    }

    Harness h;
    GameManager* gm = nullptr;
    FacialEnd* face = nullptr;
    Player* player = nullptr;
    std::vector<float> scaleOnEntry;
    int oddScales = 0;  // frames at a scale other than 1 or 5
    float maxScale = 0;
};

TEST_F(FaceTemplateTest, TenLipsticksHurryInAllReachTheLipsAndTheCameraEndsOnTheFace) {
    ASSERT_NO_FATAL_FAILURE(Run(10));
    EXPECT_EQ(scaleOnEntry, (std::vector<float>{5, 5, 5, 5, 5, 1, 1, 1, 1, 1}));
    EXPECT_EQ(oddScales, 0);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(face->currentX(), 10);
    EXPECT_EQ(face->textX->text, "10X");
    EXPECT_EQ(gm->lipstickApplied, 10);
    EXPECT_EQ(Lips(), kBlue);  // the runner's own lipstick goes last
    for (const Ref<CollactableData>& item : player->collectedItems) EXPECT_FALSE(item->gameObject()->activeSelf());
    EXPECT_TRUE(face->finishEffect->activeSelf());

    Transform* cam = gm->cam->transform();
    Transform* goal = face->camFinishPoint->transform();
    EXPECT_LT((cam->position() - goal->position()).Magnitude(), 1e-3f);
    EXPECT_LT(Vector3::Angle(cam->forward(), goal->forward()), 0.1f);
    // The runner stops at the zone, short of the face, with the camera behind it.
    EXPECT_LT(player->transform()->position().z, kFaceZ);
    EXPECT_LT(cam->position().z, player->transform()->position().z);
}

TEST_F(FaceTemplateTest, FourLipsticksNeverChangeTheTimeScale) {
    ASSERT_NO_FATAL_FAILURE(Run(4));
    EXPECT_EQ(scaleOnEntry, (std::vector<float>{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(maxScale, 1.0f);
    EXPECT_EQ(face->textX->text, "4X");
    EXPECT_EQ(gm->lipstickApplied, 4);
}

}  // namespace
