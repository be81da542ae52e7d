#include <gtest/gtest.h>

#include "game/Autopilot.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "rewards/LevelCompleted.h"
#include "runner/EndMountain.h"
#include "runner/FacialEnd.h"
#include "runner/Player.h"
#include "services/VexoBridge.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// Level 1 of the shipped scene, played by the autopilot from the tap to the next level's scene.
TEST(PlayThroughTest, AutopilotPlaysLevelOneToTheNextLevel) {
    VexoBridge::ResetStatics();
    GameManager::rateCount = 0;
    Harness h;
    GameData::SetLevel(1);
    GameData::SetGlobalLevel(1);
    ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
    Autopilot pilot;
    h.engine().beforeInput = [&](int64_t frame) { pilot.Apply(frame, h.input()); };
    h.Step();
    GameManager* first = GameManager::instance;
    ASSERT_NE(first, nullptr);
    Ref<GameManager> firstRef(first);
    ASSERT_NE(EndMountain::instance, nullptr);

    // Run until the end sequence has shown the level-complete page.
    GameData::SetCoins(0);
    int peakChain = 0;
    for (int f = 0; f < 60 * 90 && !first->levelCompletedPage->gameObject()->activeInHierarchy(); ++f) {
        h.Step();
        if (Player* p = first->CurrentPlayer.Get()) peakChain = std::max(peakChain, static_cast<int>(p->collectedItems.size()));
        ASSERT_FALSE(first->CurrentPlayer->die) << "the autopilot died at frame " << f;
    }
    ASSERT_TRUE(first->levelCompletedPage->gameObject()->activeInHierarchy()) << "level 1 did not finish";
    EXPECT_EQ(GameData::GetLevel(), 2);
    EXPECT_EQ(GameData::GetGlobalLevel(), 2);
    EXPECT_GE(peakChain, 5) << "the autopilot should have gathered a chain";
    const int money = first->currentMoney;
    EXPECT_GT(money, 10);
    // The finish coins have landed: exactly the run's money.
    EXPECT_EQ(GameData::GetCoins(), money);

    // The page's no-thanks shows after 3 s; the autopilot takes it and "Game" is loaded again, on level 2.
    for (int f = 0; f < 60 * 10 && firstRef; ++f) h.Step();
    h.Step();
    ASSERT_NE(GameManager::instance, nullptr);
    EXPECT_FALSE(firstRef) << "the level scene was not loaded again";
    EXPECT_EQ(h.world().activeScene().name, "Game");
    EXPECT_TRUE(GameManager::instance->levels[2]->activeSelf());
    EXPECT_EQ(GameData::GetCoins(), money);  // no-thanks pays nothing more
    for (const auto& line : h.log().Lines())
        if (line.level == LogLevel::Error && line.text != "removetime") ADD_FAILURE() << line.text;
    VexoBridge::ResetStatics();
}

// The sideways track of the character through one level, frame by frame from the first frame it runs, until the
// level is done or the character dies.
struct LevelRun {
    std::vector<float> x;
    bool died = false;
};

LevelRun PlayLevel(Harness& h, Autopilot& pilot, int level) {
    VexoBridge::ResetStatics();
    GameManager::rateCount = 0;
    Random::InitState(4);
    GameData::SetLevel(level);
    LevelRun run;
    if (!h.engine().LoadSceneNow("Game")) return run;
    h.engine().beforeInput = [&](int64_t frame) { pilot.Apply(frame, h.input()); };
    for (int f = 0; f < 60 * 90 && GameData::GetLevel() == level && !run.died; ++f) {
        h.Step();
        GameManager* gm = GameManager::instance;
        Player* p = gm ? gm->CurrentPlayer.Get() : nullptr;
        if (!p || !gm->gameStart) continue;
        run.x.push_back(p->transform()->position().x);
        run.died = p->die;
    }
    h.engine().beforeInput = nullptr;
    return run;
}

// One autopilot, kept for a whole session, plays a level exactly as a fresh one does, whatever came before: a
// reloaded scene (whose objects reuse the freed memory, so the new game manager had the old one's address and
// the autopilot kept the old scene's lists) and an odd number of frames (which set the phase of its listing).
// Once that phase let it miss a machine's volume switched on mid-level, and level 4 then failed for good.
TEST(PlayThroughTest, ALevelPlaysTheSameWhateverCameBeforeIt) {
    LevelRun fresh;
    {
        Harness h;
        Autopilot pilot;
        fresh = PlayLevel(h, pilot, 4);
    }
    ASSERT_FALSE(fresh.died);
    ASSERT_GT(fresh.x.size(), 600u);

    Harness h;
    Autopilot pilot;
    for (int level : {2, 3}) {
        PlayLevel(h, pilot, level);
        h.Step(37);
    }
    LevelRun later = PlayLevel(h, pilot, 4);
    EXPECT_FALSE(later.died);
    ASSERT_EQ(later.x.size(), fresh.x.size());
    for (size_t f = 0; f < fresh.x.size(); ++f)
        ASSERT_FLOAT_EQ(later.x[f], fresh.x[f]) << "the runs part at frame " << f << " of the level";
    VexoBridge::ResetStatics();
}

// Every shipped level can be finished by steering alone: the autopilot gets through each without dying.
class EveryLevelTest : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevelTest, AutopilotFinishesTheLevelAlive) {
    VexoBridge::ResetStatics();
    GameManager::rateCount = 0;
    Harness h;
    GameData::SetLevel(GetParam());
    ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
    Autopilot pilot;
    h.engine().beforeInput = [&](int64_t frame) { pilot.Apply(frame, h.input()); };
    h.Step();
    GameManager* gm = GameManager::instance;
    ASSERT_NE(gm, nullptr);
    int peakChain = 0;
    bool climbChecked = false, mountainLevel = false;
    // A face takes a long line one lipstick at a time, so its levels run well past their minute.
    for (int f = 0; f < 60 * 300 && GameData::GetLevel() == GetParam(); ++f) {
        h.Step();
        mountainLevel |= EndMountain::instance != nullptr;
        Player* p = gm->CurrentPlayer.Get();
        peakChain = std::max(peakChain, static_cast<int>(p->collectedItems.size()));
        ASSERT_FALSE(p->die) << "died at z " << p->transform()->position().z;
        // The mountain is tall enough for the money: the climb stops at the run's own box, not at the top.
        if (EndMountain* mountain = EndMountain::instance; mountain && mountain->isInAction && !climbChecked) {
            climbChecked = true;
            EXPECT_LT(mountain->till, static_cast<int>(mountain->listOfBoxes.size()))
                << gm->currentMoney << " money on a mountain of " << mountain->listOfBoxes.size() << " boxes";
        }
    }
    EXPECT_EQ(GameData::GetLevel(), GetParam() + 1);
    // Faces and painting finishes have no mountain.
    EXPECT_EQ(climbChecked, mountainLevel) << "a mountain level that never climbed";
    EXPECT_GE(peakChain, 5);
    VexoBridge::ResetStatics();
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelTest, ::testing::Range(1, 21));

}  // namespace
