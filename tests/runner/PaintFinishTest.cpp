#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/Autopilot.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "painting/Kroma_PaintBetween.h"
#include "painting/Kroma_Paintable.h"
#include "platform/assets/Material.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/Renderer.h"
#include "rewards/LevelCompleted.h"
#include "runner/EndMountain.h"
#include "runner/FacialEnd.h"
#include "runner/PaintFinish.h"
#include "runner/Player.h"
#include "services/VexoBridge.h"
#include "support/Harness.h"
#include "support/ShippedLevel.h"

using namespace lip;
using lip::test::Harness;
using lip::test::StartShippedLevel;

namespace {

PaintFinish* LiveFinish(GameObject* root) {
    for (PaintFinish* f : root->GetComponentsInChildren<PaintFinish>(false)) return f;
    return nullptr;
}

std::shared_ptr<Texture2D> CanvasOf(PaintFinish* finish) {
    for (Kroma_Paintable* p : finish->gameObject()->GetComponentsInChildren<Kroma_Paintable>(false))
        if (auto* r = p->GetComponent<Renderer>())
            if (!r->sharedMaterials().empty() && r->sharedMaterials()[0]) return r->sharedMaterials()[0]->mainTexture();
    return nullptr;
}

bool CanvasHolds(const Texture2D& canvas, Color c) {
    const Color32 want = Color32::From(c);
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            Color32 p = canvas.GetPixel32(x, y);
            if (std::abs(p.r - want.r) <= 1 && std::abs(p.g - want.g) <= 1 && std::abs(p.b - want.b) <= 1) return true;
        }
    return false;
}

class ShippedPaintLevelsTest : public ::testing::TestWithParam<int> {};

// A painting level is a whole run: its finish is the live end (no mountain or face for the end sequence to pick),
// the character and the manager hold this level's walker and brush, the canvas is made white when the level
// wakes, and no "EndPoint" takes the line off the track before its colours can be painted.
TEST_P(ShippedPaintLevelsTest, LevelEndsAtItsOwnPaintingFinish) {
    const int level = GetParam();
    VexoBridge::ResetStatics();
    Harness h;
    GameObject* root = StartShippedLevel(h, level);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(EndMountain::instance, nullptr);
    EXPECT_EQ(FacialEnd::instance, nullptr);
    PaintFinish* finish = LiveFinish(root);
    ASSERT_NE(finish, nullptr);
    GameManager* gm = GameManager::instance;
    Player* player = gm->CurrentPlayer.Get();
    EXPECT_EQ(gm->brush.Get(), finish->brush.Get());
    EXPECT_EQ(player->splineWalker.Get(), finish->walker.Get());
    EXPECT_TRUE(finish->walker->transform()->IsChildOf(root->transform()));
    EXPECT_FALSE(finish->walker->enabled());
    EXPECT_FALSE(finish->brush->enabled());

    Transform* zone = finish->transform()->Find("FinishZone");
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->gameObject()->tag, "Finish");
    Transform* trackEnd = root->transform()->Find("TrackEnd");
    ASSERT_NE(trackEnd, nullptr);
    EXPECT_LT(trackEnd->position().z, zone->position().z);
    EXPECT_EQ(root->transform()->Find("EndPoint"), nullptr);

    std::shared_ptr<Texture2D> canvas = CanvasOf(finish);
    ASSERT_NE(canvas, nullptr) << "the canvas is created on awake";
    EXPECT_EQ(canvas->GetPixel32(0, 0), Color32(255, 255, 255, 255));
    VexoBridge::ResetStatics();
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedPaintLevelsTest, ::testing::Values(2, 4, 8, 12, 16, 20),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

// The autopilot plays a painting level from the tap: the runner stops at the finish, the tip walks its spline
// painting the carried colours, the level ends once with its money and the next level's scene follows.
TEST(PaintFinishPlayTest, AutopilotPaintsTheColoursAndMovesOn) {
    VexoBridge::ResetStatics();
    GameManager::rateCount = 0;
    Harness h;
    GameData::SetLevel(2);
    GameData::SetGlobalLevel(2);
    GameData::SetCoins(0);
    ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
    Autopilot pilot;
    h.engine().beforeInput = [&](int64_t frame) { pilot.Apply(frame, h.input()); };
    h.Step(2);
    GameManager* gm = GameManager::instance;
    ASSERT_NE(gm, nullptr);
    Ref<GameManager> gmRef(gm);
    PaintFinish* finish = LiveFinish(gm->levels[2].Get());
    ASSERT_NE(finish, nullptr);
    std::shared_ptr<Texture2D> canvas = CanvasOf(finish);
    ASSERT_NE(canvas, nullptr);
    Player* player = gm->CurrentPlayer.Get();

    // Four shades the track does not hand out, ahead of whatever the chain brings: each takes a quarter of the
    // walk, so each must reach the canvas.
    const std::vector<Color> seeded{{0.9f, 0.1f, 0.1f, 1}, {0.1f, 0.8f, 0.2f, 1}, {0.1f, 0.2f, 0.9f, 1},
                                    {0.95f, 0.85f, 0.1f, 1}};
    player->applyColours = seeded;
    int uploadsBefore = canvas->uploadCount();
    int walkFrames = 0;
    int coinsAtFinish = -1;  // sales on the way pay coins of their own
    for (int f = 0; f < 60 * 90 && !gm->levelCompletedPage->gameObject()->activeInHierarchy(); ++f) {
        h.Step();
        ASSERT_FALSE(player->die) << "died at z " << player->transform()->position().z;
        if (finish->walker->enabled() && !finish->reported) ++walkFrames;
        if (finish->reported && coinsAtFinish < 0) coinsAtFinish = GameData::GetCoins();
    }
    ASSERT_TRUE(gm->levelCompletedPage->gameObject()->activeInHierarchy()) << "the painting level did not end";
    EXPECT_TRUE(player->finish);
    EXPECT_TRUE(finish->reported);
    EXPECT_GE(finish->walker->progress, 1.0f);
    // Uploads are paced by the paintable: at most one a frame, however many stamps went in.
    EXPECT_GT(walkFrames, 0);
    EXPECT_LE(canvas->uploadCount() - uploadsBefore, walkFrames + 2);

    EXPECT_GT(player->applyColours.size(), seeded.size()) << "the carried lipsticks add their colours after these";
    for (size_t i = 0; i < seeded.size(); ++i)
        EXPECT_TRUE(CanvasHolds(*canvas, seeded[i])) << "colour " << i << " is not on the canvas";

    // Ended exactly once: one level up, and the coins are the run's money.
    EXPECT_EQ(GameData::GetLevel(), 3);
    const int money = gm->currentMoney;
    EXPECT_GT(money, 0);
    for (int f = 0; f < 60 * 10 && gmRef; ++f) h.Step();
    h.Step();
    EXPECT_EQ(GameData::GetCoins(), coinsAtFinish + money);
    EXPECT_EQ(GameData::GetLevel(), 3);
    ASSERT_FALSE(gmRef) << "the next level's scene was not loaded";
    ASSERT_NE(GameManager::instance, nullptr);
    EXPECT_TRUE(GameManager::instance->levels[3]->activeSelf());
    for (const auto& line : h.log().Lines())
        if (line.level == LogLevel::Error && line.text != "removetime") ADD_FAILURE() << line.text;
    VexoBridge::ResetStatics();
}

}  // namespace
