/*
 * Runs the shipped "Game" scene through a first start and a retry, checking the opening state, the
 * absence of logged errors and what survives the reload. The statics are cleared before and after
 * so that neither run order nor other tests matter.
 */
#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "game/SoundManager.h"
#include "platform/app/Analytics.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "services/VexoBridge.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// The shipped level scene: it loads cleanly, runs the start sequence and survives a reload.
TEST(GameSceneTest, ShippedSceneStartsTheSavedLevel) {
    GameManager::rateCount = 0;
    VexoBridge::ResetStatics();
    RecordingAnalyticsSink analytics;
    Analytics::Use(&analytics);
    {
        // The block ends the harness, and with it the scene, while the analytics sink is still
        // attached.
        Harness h;
        ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
        h.Step();
        GameManager* gm = GameManager::instance;
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(SoundManager::instance, nullptr);
        ASSERT_GE(gm->levels.size(), 2u);
        // An empty save starts at level 1, so only the root at index 1 may be active.
        for (size_t i = 0; i < gm->levels.size(); ++i)
            EXPECT_EQ(gm->levels[i]->activeSelf(), i == 1) << "level root " << i;
        EXPECT_EQ(gm->textLevelNo->text, "LVL 1");
        EXPECT_EQ(gm->textCurrency->text, "0");
        EXPECT_EQ(analytics.Progressions(), (std::vector<std::string>{"start:Level1:GlobalLevel1"}));
        for (const auto& line : h.log().Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;

        SoundManager* sound = SoundManager::instance;
        gm->ButtonPausePage();
        EXPECT_TRUE(gm->settingPage->activeSelf());
        gm->ButtonRetry();
        h.Step(2);
        // The same pointer before and after: the sound manager outlives the reload, while the
        // start counter shows that the game's start sequence ran twice.
        EXPECT_EQ(SoundManager::instance, sound);
        EXPECT_EQ(h.world().activeScene().name, "Game");
        EXPECT_EQ(GameManager::rateCount, 2);
        for (const auto& line : h.log().Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    }
    Analytics::Use(nullptr);
    VexoBridge::ResetStatics();
}

}  // namespace
