#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "game/Autopilot.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SilentMixer.h"
#include "platform/core/Engine.h"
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

// The game as shipped, played by the autopilot from the first level through the fifth: nothing is built in code.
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

    bool giftVisited = false, paused = false, claimed = false;
    int faceEnds = 0;
    Ref<GameManager> endChecked;
    bool sixthLevelReached = false;
    for (int f = 0; f < 60 * 60 * 15 && !sixthLevelReached; ++f) {
        GameManager* gm = GameManager::instance;
        ASSERT_NE(gm, nullptr) << "no game manager at frame " << f;
        sixthLevelReached = GameData::GetGlobalLevel() == 6 && !gm->endSequenceStarted();
        if (sixthLevelReached) break;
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
            for (const char* name : {"LevelCompleted", "Leaderboard"})
                if (opened[name] > closed[name]) closed[name]++;
            was.clear();
            continue;
        }
        ASSERT_FALSE(player && player->die) << "the autopilot died on level " << GameData::GetGlobalLevel();
    }
    ASSERT_TRUE(sixthLevelReached) << "the five levels were not all played; on level " << GameData::GetGlobalLevel();
    EXPECT_TRUE(giftVisited);
    EXPECT_TRUE(paused);
    EXPECT_TRUE(claimed);
    EXPECT_EQ(faceEnds, 2);

    for (const char* page : {"ResultPage", "SettingPage", "LevelCompleted", "Leaderboard"}) {
        EXPECT_GE(opened[page], 1) << page << " never opened";
        EXPECT_EQ(closed[page], opened[page]) << page << " was not left";
    }
    EXPECT_EQ(opened["LevelCompleted"], 5);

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

}  // namespace
