#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

#include "game/Autopilot.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SilentMixer.h"
#include "platform/core/Engine.h"
#include "platform/input/KeyCode.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "rewards/CurrencyAnimation.h"
#include "rewards/LeaderboardStyle1.h"
#include "rewards/LevelCompleted.h"
#include "rewards/ResultPage.h"
#include "runner/FacialEnd.h"
#include "runner/Player.h"
#include "services/VexoBridge.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

SilentMixer& Mixer() { return static_cast<SilentMixer&>(AudioMixer::Current()); }

// Presses a shipped button the way the UI does, by its object path in the active scene.
bool Press(Harness& h, const std::string& path) {
    GameObject* go = h.world().Find(path);
    Button* b = go ? go->GetComponent<Button>() : nullptr;
    if (!b || !go->activeInHierarchy()) return false;
    b->Click();
    return true;
}

bool Shown(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }

// The game as shipped, played by the autopilot from the first level through the first face level (the third):
// nothing is built in code, and those three levels have every machine. (Levels 4 and 5 are played on their own
// by EveryLevelTest.)
// Along the way the test opens the pages a player opens by hand (the gift page from the home screen, the pause
// page mid-run) and takes the level-complete claim once.
TEST(ShippedGameTest, AutopilotPlaysTheRealScenesWithEverySoundAndEveryPage) {
    VexoBridge::ResetStatics();
    GameManager::rateCount = 0;
    Harness h;
    GameData::SetLevel(1);
    GameData::SetGlobalLevel(1);
    ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
    Autopilot pilot;
    bool piloting = false;
    h.engine().beforeInput = [&](int64_t frame) {
        if (piloting) pilot.Apply(frame, h.input());
    };
    h.Step(2);
    Mixer().ClearEvents();

    // Pages seen open, and seen closed again afterwards.
    std::map<std::string, int> opened, closed;
    std::map<std::string, bool> was;
    auto watch = [&](const std::string& name, bool now) {
        if (now && !was[name]) opened[name]++;
        if (!now && was[name]) closed[name]++;
        was[name] = now;
    };

    bool giftVisited = false, paused = false, claimed = false, dead = false;
    int deaths = 0;
    int faceEnds = 0;
    Ref<GameManager> endChecked;
    bool fourthLevelReached = false;
    for (int f = 0; f < 60 * 60 * 15 && !fourthLevelReached; ++f) {
        // The third level's end leads to the bonus game's offer, the way to the fourth.
        if (h.world().activeScene().name == "MiniGame1Reward") {
            fourthLevelReached = GameData::GetGlobalLevel() == 4;
            break;
        }
        GameManager* gm = GameManager::instance;
        ASSERT_NE(gm, nullptr) << "no game manager at frame " << f;
        fourthLevelReached = GameData::GetGlobalLevel() == 4 && !gm->endSequenceStarted();
        if (fourthLevelReached) break;
        Player* player = gm->CurrentPlayer.Get();

        if (!gm->gameStart && !giftVisited && GameData::GetGlobalLevel() == 2) {
            // Home screen of the second level, one level completed: the gift page pays once from here. The
            // autopilot waits meanwhile; its presses meant for the home screen would land on the page.
            piloting = false;
            ASSERT_TRUE(Press(h, "Canvas/TopBar/GiftButton"));
            h.Step();
            ResultPage* gift = ResultPage::instance;  // wakes with its first showing
            ASSERT_TRUE(gift && gift->gameObject()->activeInHierarchy());
            watch("ResultPage", true);
            h.StepSeconds(2.5);
            ASSERT_TRUE(gift->claim1XStartPoint->activeInHierarchy());
            ASSERT_TRUE(Press(h, "Canvas/ResultPage/Content/ButtonClose"));
            h.Step();
            watch("ResultPage", gift->gameObject()->activeInHierarchy());
            giftVisited = true;
            continue;
        }
        if (!piloting && !gm->gameStart) piloting = true;

        if (gm->gameStart && !paused && player && player->transform()->position().z > 40) {
            ASSERT_TRUE(Press(h, "Canvas/TopBar/SettingsButton"));
            watch("SettingPage", Shown(gm->settingPage));
            EXPECT_EQ(Time::timeScale(), 0.0f);
            h.Step(10);
            ASSERT_TRUE(Press(h, "Canvas/SettingPage/Content/ButtonResume"));
            watch("SettingPage", Shown(gm->settingPage));
            paused = true;
        }

        LevelCompleted* page = gm->levelCompletedPage.Get();
        if (!claimed && page && page->gameObject()->activeInHierarchy() && page->buttonClaim->activeInHierarchy()) {
            h.Step(20);
            const int earned = page->currentMoney;
            ASSERT_TRUE(Press(h, "Canvas/LevelCompleted/Content/ButtonClaim"));
            VexoBridge::CallBackRewarded();
            claimed = true;
            CurrencyAnimation* bonus = page->currencyAnimFinish.Get();
            ASSERT_TRUE(bonus->isPlaying);
            // The bonus coins set off from the screen, where the finish money was paid out.
            EXPECT_GE(bonus->startFrom.x, 0.0f);
            EXPECT_LE(bonus->startFrom.x, static_cast<float>(Screen::width()));
            EXPECT_GE(bonus->startFrom.y, 0.0f);
            EXPECT_LE(bonus->startFrom.y, static_cast<float>(Screen::height()));
            const int total = earned + page->currentMoney;
            h.StepSeconds(LevelCompleted::kCountUpTime + 0.1);
            EXPECT_EQ(page->textGetMoney->text, std::to_string(total));
        }

        if (gm->endSequenceStarted() && !endChecked) {
            endChecked = gm;
            if (FacialEnd* face = FacialEnd::instance) {
                // The count the page and the leaderboard use is the whole line, and all of it is on the lips.
                faceEnds++;
                EXPECT_EQ(gm->lipstickApplied, static_cast<int>(player->collectedItems.size()));
                EXPECT_EQ(face->currentX(), gm->lipstickApplied);
                EXPECT_EQ(face->textX->text, std::to_string(gm->lipstickApplied) + "X");
            }
        }

        watch("LevelCompleted", page && page->gameObject()->activeInHierarchy());
        watch("Leaderboard", gm->leaderboardUi && gm->leaderboardUi->gameObject()->activeInHierarchy());
        watch("RetryAfterDeath", player && player->retryButton && player->retryButton->activeInHierarchy());
        Ref<GameManager> before(gm);
        h.Step();
        if (!before) {
            // The scene was loaded again: whatever page was open is gone with it.
            dead = false;
            for (const char* name : {"LevelCompleted", "Leaderboard", "RetryAfterDeath"})
                if (opened[name] > closed[name]) closed[name]++;
            was.clear();
            continue;
        }
        // A death is part of the game: the autopilot takes the death page's Retry and plays the level again.
        if (player && player->die && !dead) deaths++;
        dead = player && player->die;
        ASSERT_LE(deaths, 3) << "the autopilot keeps dying on level " << GameData::GetGlobalLevel();
    }
    ASSERT_TRUE(fourthLevelReached) << "the three levels were not all played; on level " << GameData::GetGlobalLevel();
    EXPECT_TRUE(giftVisited);
    EXPECT_TRUE(paused);
    EXPECT_TRUE(claimed);
    EXPECT_EQ(faceEnds, 1);

    for (const char* page : {"ResultPage", "SettingPage", "LevelCompleted", "Leaderboard"}) {
        EXPECT_GE(opened[page], 1) << page << " never opened";
        EXPECT_EQ(closed[page], opened[page]) << page << " was not left";
    }
    EXPECT_EQ(opened["LevelCompleted"], 3);
    EXPECT_EQ(opened["RetryAfterDeath"], deaths);
    EXPECT_EQ(closed["RetryAfterDeath"], deaths);

    // Every effect the game plays has its clip, and the music alternates its two tracks.
    std::set<std::string> played;
    for (const auto& e : Mixer().plays()) played.insert(e.clip);
    for (const char* clip : {"music1", "music2", "sell", "collected", "lossLipstic", "shade", "shape",
                             "fireMachineStart", "fireSound", "decorateStart", "decorate", "girlkiss", "girllaugh",
                             "wowGirl", "success"})
        EXPECT_TRUE(played.count(clip)) << "\"" << clip << "\" never played";

    for (const auto& line : h.log().Lines())
        if (line.level == LogLevel::Error && line.text != "removetime") ADD_FAILURE() << line.text;
    VexoBridge::ResetStatics();
}

// A headless run takes its notch from --safe-area like the window does: the HUD keeps clear of it.
TEST(ShippedGameTest, HeadlessRunHonoursTheSimulatedNotch) {
    const auto dir = std::filesystem::temp_directory_path() / ("lipstick-notch-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const auto dump = dir / "dump.json";
    const std::string cmd = std::string(LIPSTICK_EXE) + " --headless --scene Game --frames 3 --safe-area 120 --user-dir " +
                            dir.string() + " --dump " + dump.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(dump);
    const Json doc = Json::parse(in);
    bool seen = false;
    for (const Json& o : doc["objects"]) {
        if (o["path"] != "Canvas/HUD") continue;
        for (const Json& c : o["components"])
            if (c["type"] == "RectTransform") {
                seen = true;
                EXPECT_FLOAT_EQ(c["fields"]["anchorMax"][1].get<float>(), (960.0f - 120.0f) / 960.0f);
            }
    }
    EXPECT_TRUE(seen) << "no HUD in the dump";
    std::filesystem::remove_all(dir);
}

// Space starts a run like a tap; once the end sequence has begun it runs once, and pause and Retry are off, so the
// level cannot be replayed with its coins kept.
TEST(ShippedGameTest, SpaceStartsTheRunAndTheEndRunsOnceWithoutPauseOrRetry) {
    VexoBridge::ResetStatics();
    GameManager::rateCount = 0;
    Harness h;
    GameData::SetLevel(1);
    GameData::SetGlobalLevel(1);
    ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
    h.Step(2);
    GameManager* gm = GameManager::instance;
    ASSERT_FALSE(gm->gameStart);
    h.input().KeyDown(KeyCode::Space);
    h.Step();
    h.input().KeyUp(KeyCode::Space);
    h.Step();
    EXPECT_TRUE(gm->gameStart);
    // The steering hint holds the game clock until the first touch (which an ad on screen may keep from it); let
    // it go, as that touch would.
    h.Step(3);
    gm->handIcon->SetActive(false);
    Time::SetTimeScale(1);
    EXPECT_TRUE(gm->CurrentPlayer->gameObject()->activeInHierarchy());

    Ref<GameManager> ref(gm);
    gm->OnFinish(nullptr, 0);
    gm->OnFinish(nullptr, 0);
    EXPECT_FALSE(gm->settingsButton->activeSelf());
    gm->ButtonPausePage();
    EXPECT_FALSE(gm->settingPage->activeSelf());
    gm->ButtonRetry();
    h.StepSeconds(4.0);
    ASSERT_TRUE(ref) << "Retry reloaded the level during its end sequence";
    EXPECT_TRUE(gm->levelCompletedPage->gameObject()->activeInHierarchy());
    EXPECT_EQ(GameData::GetLevel(), 2) << "the level advanced more than once";
    EXPECT_EQ(GameData::GetGlobalLevel(), 2);
    EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "OnFinish called again"));
    VexoBridge::ResetStatics();
}

}  // namespace
