#include <gtest/gtest.h>

#include <string>

#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "runner/EndMountain.h"
#include "runner/FacialEnd.h"
#include "runner/Player.h"
#include "runner/PlayerFeatureScriptable.h"
#include "services/VexoBridge.h"
#include "support/Harness.h"
#include "support/ShippedLevel.h"

using namespace lip;
using lip::test::Harness;
using lip::test::StartShippedLevel;

namespace {

// Seconds the character needs at its forward speed to reach z.
float SecondsTo(float z) {
    Player* player = GameManager::instance->CurrentPlayer.Get();
    if (!player || !player->playerFeature || !(player->playerFeature->forwardSpeed > 0.0f)) return -1.0f;
    return (z - player->transform()->position().z) / player->playerFeature->forwardSpeed;
}

// Every level that saved progress can choose is a whole run: it is the one shown, it ends at its own mountain
// behind the three markers in the order the runner needs them, and it lasts as long as a level should.
class ShippedLevelsTest : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevelsTest, LevelIsAWholeRunEndingAtItsMountain) {
    const int level = GetParam();
    VexoBridge::ResetStatics();
    Harness h;
    GameObject* root = StartShippedLevel(h, level);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->activeSelf());

    // The mountain of this level is the live one, not one of another level's.
    EndMountain* mountain = EndMountain::instance;
    ASSERT_NE(mountain, nullptr);
    EXPECT_TRUE(mountain->transform()->IsChildOf(root->transform())) << "the live mountain is not level " << level << "'s";
    EXPECT_EQ(static_cast<int>(mountain->listOfBoxes.size()), mountain->noOfBox);

    Transform* trackEnd = root->transform()->Find("TrackEnd");
    Transform* stopCamera = root->transform()->Find("StopCamera");
    Transform* endPoint = root->transform()->Find("EndPoint");
    ASSERT_TRUE(trackEnd && stopCamera && endPoint);
    const float footZ = mountain->prefabBox->transform()->position().z;
    EXPECT_LT(trackEnd->position().z, stopCamera->position().z);
    EXPECT_LT(stopCamera->position().z, endPoint->position().z);
    EXPECT_LE(endPoint->position().z, footZ);

    const float seconds = SecondsTo(endPoint->position().z);
    EXPECT_GE(seconds, 30.0f);
    EXPECT_LE(seconds, 60.0f);
    VexoBridge::ResetStatics();
}

auto LevelName = [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); };

// The face levels are below (ShippedFaceLevelsTest), the painting ones in tests/runner/PaintFinishTest.cpp; the
// rest end at a mountain.
INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelsTest, ::testing::Values(1, 6, 9, 11, 13, 15, 17, 19), LevelName);

// A face level is a whole run too: the live face is its own, there is no mountain to hand over to (the end
// sequence would pick it first), the two markers come before the face's zone and no "EndPoint" takes the line
// off the track before the face can have it.
class ShippedFaceLevelsTest : public ::testing::TestWithParam<int> {};

TEST_P(ShippedFaceLevelsTest, LevelIsAWholeRunEndingAtItsFace) {
    const int level = GetParam();
    VexoBridge::ResetStatics();
    Harness h;
    GameObject* root = StartShippedLevel(h, level);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->activeSelf());

    EXPECT_EQ(EndMountain::instance, nullptr);
    FacialEnd* face = FacialEnd::instance;
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->transform()->IsChildOf(root->transform())) << "the live face is not level " << level << "'s";

    Transform* trackEnd = root->transform()->Find("TrackEnd");
    Transform* stopCamera = root->transform()->Find("StopCamera");
    ASSERT_TRUE(trackEnd && stopCamera);
    EXPECT_EQ(root->transform()->Find("EndPoint"), nullptr);
    const float zoneZ = face->transform()->position().z;
    EXPECT_LT(trackEnd->position().z, stopCamera->position().z);
    EXPECT_LT(stopCamera->position().z, zoneZ);

    const float seconds = SecondsTo(zoneZ);
    EXPECT_GE(seconds, 30.0f);
    EXPECT_LE(seconds, 60.0f);
    VexoBridge::ResetStatics();
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedFaceLevelsTest, ::testing::Values(3, 5, 7, 10, 14, 18), LevelName);

}  // namespace
