#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "game/Autopilot.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "rewards/LeaderboardStyle1.h"
#include "rewards/LevelCompleted.h"
#include "runner/EndMountain.h"
#include "runner/FacialEnd.h"
#include "runner/PaintFinish.h"
#include "runner/Player.h"
#include "runner/machines/ArmMachine.h"
#include "runner/machines/FireMachine.h"
#include "runner/machines/GateMachine.h"
#include "runner/machines/HolderMachine.h"
#include "runner/machines/RainbowMachine.h"
#include "runner/machines/ShadeMachine.h"
#include "services/VexoBridge.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// The shipped cycle: levels 1 to 20, and after the last one level 6 again (the opening five teach).
constexpr int kLevels = 20;
constexpr int kRepeatFrom = 6;
// Level 5 run straight down the middle, through every machine, the fire and arm included: the sale's coins and
// the finish money (derived below).
constexpr int kStraightSale = 108;
constexpr int kStraightFinish = 157;

// The machine kinds a level root holds, by the template they come from.
std::set<std::string> MachineKinds(GameObject* root) {
    std::set<std::string> kinds;
    for (ShadeMachine* m : root->GetComponentsInChildren<ShadeMachine>(true))
        kinds.insert(m->shadeId == -1 ? "ShapeMachine" : "ShadeMachine");
    if (!root->GetComponentsInChildren<RainbowMachine>(true).empty()) kinds.insert("RainbowMachine");
    if (!root->GetComponentsInChildren<HolderMachine>(true).empty()) kinds.insert("HolderMachine");
    if (!root->GetComponentsInChildren<ArmMachine>(true).empty()) kinds.insert("ArmMachine");
    if (!root->GetComponentsInChildren<FireMachine>(true).empty()) kinds.insert("FireMachine");
    for (GateMachine* g : root->GetComponentsInChildren<GateMachine>(true))
        if (g->gateType == eGateType::elevatorBelt) kinds.insert("SellingGate");
    return kinds;
}

Button* ButtonOn(GameObject* go) { return go ? go->GetComponent<Button>() : nullptr; }

void ExpectNoErrors(Harness& h) {
    for (const auto& line : h.log().Lines())
        if (line.level == LogLevel::Error && line.text != "removetime") ADD_FAILURE() << line.text;
}

class LevelContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        VexoBridge::ResetStatics();
        GameManager::rateCount = 0;
    }
    void TearDown() override { VexoBridge::ResetStatics(); }

    GameManager* Load(int level) {
        GameData::SetLevel(level);
        GameData::SetGlobalLevel(level);
        if (!h.engine().LoadSceneNow("Game")) return nullptr;
        h.Step(2);  // the manager activates the level; the level's own components start on the next frame
        return GameManager::instance;
    }

    Harness h;
};

// Each level is loaded as saved progress would choose it: only the chosen level's track is built.
TEST_F(LevelContentTest, EveryMachineAndEveryEndRecurAcrossTheLevels) {
    std::map<std::string, int> levelsWith;
    std::set<int> faceLevels, mountainLevels, paintLevels;
    // Where a level's lipsticks and obstacles lie, as text: no two levels may share their layout.
    std::map<std::string, int> layouts;
    for (int level = 1; level <= kLevels; ++level) {
        GameManager* gm = Load(level);
        ASSERT_NE(gm, nullptr);
        ASSERT_EQ(gm->levels.size(), static_cast<size_t>(kLevels + 1));
        for (size_t other = 0; other < gm->levels.size(); ++other)
            EXPECT_EQ(gm->levels[other]->transform()->Find("Course") != nullptr, static_cast<int>(other) == level)
                << "level " << level << " loaded; track of level root " << other;
        GameObject* root = gm->levels[static_cast<size_t>(level)].Get();
        ASSERT_NE(root, nullptr);
        for (const std::string& kind : MachineKinds(root)) ++levelsWith[kind];
        const bool face = !root->GetComponentsInChildren<FacialEnd>(true).empty();
        const bool mountain = !root->GetComponentsInChildren<EndMountain>(true).empty();
        const bool painting = !root->GetComponentsInChildren<PaintFinish>(true).empty();
        EXPECT_EQ(int(face) + int(mountain) + int(painting), 1)
            << "level " << level << " must end at exactly one of a face, a mountain or a painting";
        if (face) faceLevels.insert(level);
        if (mountain) mountainLevels.insert(level);
        if (painting) paintLevels.insert(level);
        std::string layout;
        for (Transform* group : root->transform()->Find("Course")->children())
            for (Transform* t : group->children())
                layout += std::to_string(std::lround(t->position().x * 10)) + "," +
                          std::to_string(std::lround(t->position().z * 10)) + ";";
        EXPECT_FALSE(layout.empty()) << "level " << level;
        if (auto [at, fresh] = layouts.emplace(layout, level); !fresh)
            ADD_FAILURE() << "levels " << at->second << " and " << level << " have the same layout";
        ExpectNoErrors(h);
    }
    for (const char* kind : {"ShadeMachine", "ShapeMachine", "RainbowMachine", "HolderMachine", "ArmMachine",
                             "FireMachine", "SellingGate"})
        EXPECT_GE(levelsWith[kind], 2) << kind;
    EXPECT_GE(faceLevels.size(), 4u);
    EXPECT_GE(mountainLevels.size(), 4u);
    EXPECT_GE(paintLevels.size(), 4u);
    EXPECT_TRUE(mountainLevels.count(1)) << "the first level ends at a mountain";
}

// Past the last level the cycle goes on from the first level after the opening, the global count unbroken.
TEST_F(LevelContentTest, AfterTheLastLevelTheCycleRepeatsFromLevelSix) {
    GameData::SetGlobalLevel(kLevels + 1);
    GameData::SetLevel(kLevels + 1);
    ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
    h.Step(2);
    GameManager* gm = GameManager::instance;
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->repeatFromLevel, kRepeatFrom);
    EXPECT_EQ(GameData::GetLevel(), kRepeatFrom);
    for (size_t i = 0; i < gm->levels.size(); ++i)
        EXPECT_EQ(gm->levels[i]->activeSelf(), static_cast<int>(i) == kRepeatFrom) << "level root " << i;
    EXPECT_EQ(gm->textLevelNo->text, "LVL " + std::to_string(kLevels + 1));
    ExpectNoErrors(h);
}

// Level 5 has every kind of machine, and its middle lane meets only lipsticks and machines. With no steering at
// all the runner runs that lane, and the tally follows from the machines' values (a lipstick joins at 1 and adds
// 1 to the tally; the shade machines add 1 to the tally and 2 to the lipstick, the rainbow 1 and 1, shape 2 and
// 2 on shaded lipsticks only, the case press 3 and 3; a sale moves a lipstick's value from tally to coins):
//   line 10                      10   chain 10 x 1
//   shade                        20   10 x 3 (the runner takes the shade too)
//   rows: 3 in the lane          23   + 3 x 1
//   shape (shaded only)          43   10 x 5, 3 x 1
//   rainbow                      56   10 x 6, 3 x 2
//   line 8                       64   + 8 x 1
//   case press (opened by the first, then every one)   127   10 x 9, 3 x 5, 8 x 4
//   rows 3, line 6               136  + 9 x 1
//   arm, 2 grabs: the two at the front, the last joined   136
//   line 8, weave: 3 in the lane 147
//   fire: the whole line burns; then the runner, losing its shade   146   chain empty
//   line 10, rows 4, line 10     170  24 x 1
//   shape: nothing is shaded     170
//   case press                   242  24 x 4
//   rows 4, line 8               254  + 12 x 1
//   selling belt: 24 x 4 + 12 x 1 = 108 to coins   146
//   rows 3, line 8               157  carried to the face
TEST_F(LevelContentTest, StraightRunThroughEveryMachineEarnsWhatTheValuesPredict) {
    GameManager* gm = Load(5);
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(FacialEnd::instance, nullptr);
    GameData::SetCoins(0);
    GameObject* tap = h.world().Find("ButtonTapToPlay");
    ASSERT_NE(ButtonOn(tap), nullptr);
    ButtonOn(tap)->Click();
    // The drag hint holds the game until the first press; a press with no drag lets it go without steering.
    h.Step();
    h.input().PointerDown(270, 700);
    h.Step();
    h.input().PointerUp(270, 700);
    Player* player = gm->CurrentPlayer.Get();
    ASSERT_NE(player, nullptr);

    int atFinish = -1;
    for (int f = 0; f < 60 * 90 && !gm->levelCompletedPage->gameObject()->activeInHierarchy(); ++f) {
        h.Step();
        ASSERT_FALSE(player->die) << "died at z " << player->transform()->position().z;
        EXPECT_NEAR(player->transform()->position().x, 0.0f, 1e-4f);
        if (atFinish < 0 && !player->enabled()) atFinish = gm->currentMoney;
    }
    ASSERT_TRUE(gm->levelCompletedPage->gameObject()->activeInHierarchy()) << "the level did not finish";
    EXPECT_EQ(atFinish, kStraightFinish);
    EXPECT_EQ(gm->currentMoney, kStraightFinish);
    EXPECT_EQ(gm->lipstickApplied, 11);
    // The sale's coins and the finish batch have both landed.
    EXPECT_EQ(GameData::GetCoins(), kStraightSale + kStraightFinish);
    ExpectNoErrors(h);
}

// A face reached with three or more lipsticks: after the level-complete page comes the leaderboard, and its
// Next stores the risen rank and goes on to the next level's scene. The autopilot steers the line through the
// machines that raise its value and around the arms and the fire, and that run must pay clearly better than the
// straight one.
TEST_F(LevelContentTest, FaceLevelEndsOnTheLeaderboardAndNextStoresTheRank) {
    GameData::SetPlayerRank(GameKeys::DefaultPlayerRank);
    GameData::SetCoins(0);
    GameManager* gm = Load(5);
    ASSERT_NE(gm, nullptr);
    Ref<GameManager> gmRef(gm);
    Autopilot pilot;
    h.engine().beforeInput = [&](int64_t frame) { pilot.Apply(frame, h.input()); };
    LeaderboardStyle1* board = gm->leaderboardUi.Get();
    ASSERT_NE(board, nullptr);
    for (int f = 0; f < 60 * 120 && !board->gameObject()->activeInHierarchy(); ++f) {
        h.Step();
        ASSERT_TRUE(gmRef) << "the scene moved on without the leaderboard";
        ASSERT_FALSE(gm->CurrentPlayer->die);
    }
    ASSERT_TRUE(board->gameObject()->activeInHierarchy()) << "no leaderboard after the face";
    h.engine().beforeInput = nullptr;
    const int applied = gm->lipstickApplied;
    EXPECT_GE(applied, 6) << "the face should be reached with a long line";
    EXPECT_FALSE(gm->levelCompletedPage->gameObject()->activeInHierarchy());
    EXPECT_GT(GameData::GetCoins(), 2 * (kStraightSale + kStraightFinish));

    // Next shows once the list has scrolled.
    for (int f = 0; f < 60 * 6 && !board->nextButton->activeInHierarchy(); ++f) h.Step();
    ASSERT_TRUE(board->nextButton->activeInHierarchy());
    const int rise = applied < 15 ? applied : 10;
    EXPECT_EQ(board->playerRank, GameKeys::DefaultPlayerRank - rise);
    ButtonOn(board->nextButton.Get())->Click();
    EXPECT_EQ(GameData::GetPlayerRank(), GameKeys::DefaultPlayerRank - rise);

    h.Step(2);
    EXPECT_FALSE(gmRef) << "the next scene was not loaded";
    ASSERT_NE(GameManager::instance, nullptr);
    EXPECT_EQ(h.world().activeScene().name, "Game");
    EXPECT_EQ(GameData::GetLevel(), 6);
    EXPECT_EQ(GameData::GetGlobalLevel(), 6);
    EXPECT_TRUE(GameManager::instance->levels[6]->activeSelf());
    ExpectNoErrors(h);
}

}  // namespace
