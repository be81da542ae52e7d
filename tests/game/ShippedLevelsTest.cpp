#include <gtest/gtest.h>

#include <string>

#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "runner/EndMountain.h"
#include "runner/FacialEnd.h"
#include "runner/Player.h"
#include "runner/PlayerFeatureScriptable.h"
#include "services/VexoBridge.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// Every level that saved progress can choose is a whole run: it is the one shown, it ends at its own mountain
// behind the three markers in the order the runner needs them, and it lasts as long as a level should.
class ShippedLevelsTest : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevelsTest, LevelIsAWholeRunEndingAtItsMountain) {
    const int level = GetParam();
    VexoBridge::ResetStatics();
    Harness h;
    GameData::SetLevel(level);
    ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
    // The manager activates the level on the first frame; the level's own components start on the next.
    h.Step(2);
    GameManager* gm = GameManager::instance;
    ASSERT_NE(gm, nullptr);
    ASSERT_GT(gm->levels.size(), static_cast<size_t>(level));
    GameObject* root = gm->levels[static_cast<size_t>(level)].Get();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->activeSelf());

    // The mountain of this level is the live one, not one of another level's.
    EndMountain* mountain = EndMountain::instance;
    ASSERT_NE(mountain, nullptr);
    bool own = false;
    for (Transform* t = mountain->transform(); t; t = t->parent()) own = own || t == root->transform();
    EXPECT_TRUE(own) << "the live mountain is not level " << level << "'s";
    EXPECT_EQ(static_cast<int>(mountain->listOfBoxes.size()), mountain->noOfBox);

    Transform* trackEnd = root->transform()->Find("TrackEnd");
    Transform* stopCamera = root->transform()->Find("StopCamera");
    Transform* endPoint = root->transform()->Find("EndPoint");
    ASSERT_TRUE(trackEnd && stopCamera && endPoint);
    const float footZ = mountain->prefabBox->transform()->position().z;
    EXPECT_LT(trackEnd->position().z, stopCamera->position().z);
    EXPECT_LT(stopCamera->position().z, endPoint->position().z);
    EXPECT_LE(endPoint->position().z, footZ);

    Player* player = gm->CurrentPlayer.Get();
    ASSERT_TRUE(player && player->playerFeature);
    const float speed = player->playerFeature->forwardSpeed;
    ASSERT_GT(speed, 0.0f);
    const float seconds = (endPoint->position().z - player->transform()->position().z) / speed;
    EXPECT_GE(seconds, 30.0f);
    EXPECT_LE(seconds, 60.0f);
    VexoBridge::ResetStatics();
}

auto LevelName = [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); };

// Levels 3 and 5 end at a face instead (ShippedFaceLevelsTest below); the others at a mountain.
INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelsTest, ::testing::Values(1, 2, 4), LevelName);

// A face level is a whole run too: the live face is its own, there is no mountain to hand over to (the end
// sequence would pick it first), the two markers come before the face's zone and no "EndPoint" takes the line
// off the track before the face can have it.
class ShippedFaceLevelsTest : public ::testing::TestWithParam<int> {};

TEST_P(ShippedFaceLevelsTest, LevelIsAWholeRunEndingAtItsFace) {
    const int level = GetParam();
    VexoBridge::ResetStatics();
    Harness h;
    GameData::SetLevel(level);
    ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
    h.Step(2);
    GameManager* gm = GameManager::instance;
    ASSERT_NE(gm, nullptr);
    GameObject* root = gm->levels[static_cast<size_t>(level)].Get();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->activeSelf());

    EXPECT_EQ(EndMountain::instance, nullptr);
    FacialEnd* face = FacialEnd::instance;
    ASSERT_NE(face, nullptr);
    bool own = false;
    for (Transform* t = face->transform(); t; t = t->parent()) own = own || t == root->transform();
    EXPECT_TRUE(own) << "the live face is not level " << level << "'s";

    Transform* trackEnd = root->transform()->Find("TrackEnd");
    Transform* stopCamera = root->transform()->Find("StopCamera");
    ASSERT_TRUE(trackEnd && stopCamera);
    EXPECT_EQ(root->transform()->Find("EndPoint"), nullptr);
    const float zoneZ = face->transform()->position().z;
    EXPECT_LT(trackEnd->position().z, stopCamera->position().z);
    EXPECT_LT(stopCamera->position().z, zoneZ);

    Player* player = gm->CurrentPlayer.Get();
    ASSERT_TRUE(player && player->playerFeature);
    const float seconds = (zoneZ - player->transform()->position().z) / player->playerFeature->forwardSpeed;
    EXPECT_GE(seconds, 30.0f);
    EXPECT_LE(seconds, 60.0f);
    VexoBridge::ResetStatics();
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedFaceLevelsTest, ::testing::Values(3, 5), LevelName);

}  // namespace
