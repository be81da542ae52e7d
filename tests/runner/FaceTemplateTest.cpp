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
// The face's front stands this far beyond the template's origin, the near edge of its "Apply" zone.
constexpr float kFaceFront = 5;

// The face stands a little way past the last loose lipstick.
float FaceZ(int lipsticks) { return std::max(30.0f, 2.0f + 1.2f * static_cast<float>(lipsticks) + 8.0f); }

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
      {"id": 40, "template": "Face", "transform": {"position": [0, 0, )" + std::to_string(FaceZ(lipsticks)) + "]}}" + items +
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

        std::vector<Ref<CollactableData>> carried = player->collectedItems;
        auto track = [&] {
            for (const Ref<CollactableData>& item : carried)
                if (item && item->gameObject()->activeInHierarchy())
                    furthestZ = std::max(furthestZ, item->transform()->position().z);
            if (gm->endSequenceStarted() && appliedAtFinish < 0) appliedAtFinish = face->currentX();
        };
        int entered = 0;
        for (int frame = 0; frame < 60 * 60 && player->enabled(); ++frame) {
            h.Step();
            track();
            if (Time::timeScale() != 1.0f && Time::timeScale() != 5.0f) oddScales++;
            maxScale = std::max(maxScale, Time::timeScale());
            for (; entered < face->currentLipstic(); ++entered) scaleOnEntry.push_back(Time::timeScale());
        }
        ASSERT_FALSE(player->enabled()) << "the runner never arrived";
        for (int frame = 0; frame < 60 * 60 && !face->finishEffect->activeSelf(); ++frame) {
            h.Step();
            track();
        }
        h.StepSeconds(2.0);
        faceFrontZ = FaceZ(lipsticks) + kFaceFront;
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
    float furthestZ = -1e9f;   // the furthest any carried lipstick got
    float faceFrontZ = 0;
    int appliedAtFinish = -1;  // lipsticks at the lips when the game manager's end sequence began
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
    EXPECT_LT(player->transform()->position().z, FaceZ(10));
    EXPECT_LT(cam->position().z, player->transform()->position().z);
}

TEST_F(FaceTemplateTest, FourLipsticksNeverChangeTheTimeScale) {
    ASSERT_NO_FATAL_FAILURE(Run(4));
    EXPECT_EQ(scaleOnEntry, (std::vector<float>{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(maxScale, 1.0f);
    EXPECT_EQ(face->textX->text, "4X");
    EXPECT_EQ(gm->lipstickApplied, 4);
}

// Long lines: every lipstick carried is counted once, reaches the lips before the end sequence starts, and none
// runs on past the face's front while the line moves between applications.
class FaceLineTest : public FaceTemplateTest, public ::testing::WithParamInterface<int> {};

TEST_P(FaceLineTest, EveryCarriedLipstickIsAppliedOnceAndNoneGoesThroughTheFace) {
    const int n = GetParam();
    ASSERT_NO_FATAL_FAILURE(Run(n));
    EXPECT_EQ(face->currentLipstic(), n);
    EXPECT_EQ(face->currentX(), n);
    EXPECT_EQ(face->textX->text, std::to_string(n) + "X");
    EXPECT_EQ(gm->lipstickApplied, n);
    EXPECT_EQ(appliedAtFinish, n) << "the end sequence began before the line had reached the lips";
    EXPECT_LT(furthestZ, faceFrontZ) << "a lipstick went " << furthestZ - faceFrontZ << " past the face";
    for (const Ref<CollactableData>& item : player->collectedItems) EXPECT_FALSE(item->gameObject()->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Lines, FaceLineTest, ::testing::Values(10, 40, 84));

// A face whose lips point is missing still counts and clears its lipsticks, says which face it is, and ends.
TEST_F(FaceTemplateTest, FaceWithoutItsLipsPointEndsTheRunAndSaysSo) {
    ASSERT_TRUE(h.LoadSceneText(Level(6)));
    h.Step();
    FacialEnd::instance->lipstickPoint = nullptr;
    gm = GameManager::instance;
    face = FacialEnd::instance;
    player = gm->CurrentPlayer.Get();
    gm->TapToPlay();
    for (int frame = 0; frame < 60 * 30 && !gm->endSequenceStarted(); ++frame) h.Step();
    ASSERT_TRUE(gm->endSequenceStarted()) << "the run froze";
    EXPECT_EQ(gm->lipstickApplied, 6);
    EXPECT_EQ(face->currentX(), 6);
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "Face"));
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "lipstickPoint"));
}

}  // namespace
