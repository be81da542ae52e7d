// Share, subscribe and rate in the shipped scenes: the start scene's services, the home screen's share and subscribe
// buttons, the level-complete page's subscribe button and the review the fourth start asks for.
#include <gtest/gtest.h>

#include <string>

#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/app/Analytics.h"
#include "platform/app/Application.h"
#include "platform/app/RecordingUrlOpener.h"
#include "platform/app/ShareSheet.h"
#include "platform/app/StoreReview.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "LoopbackServer.h"
#include "services/GooglePlayRate.h"
#include "services/VexoBridge.h"
#include "services/VexoGames.h"
#include "services/VexoSettings.h"
#include "services/VexoShare.h"
#include "services/VexoUI.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// These tests run the shipped scenes against state that belongs to the whole process: the statics
// of the services, the stored settings, the start counter, the screen size and the analytics sink.
// SetUp and TearDown both reset most of it, so a test neither inherits a paid reward or a counted
// start nor passes one on.
class ShareScenesTest : public ::testing::Test {
protected:
    // Held by pointer so that TearDown can destroy it at a chosen moment, before the sink and the
    // statics are put back.
    std::unique_ptr<Harness> h;
    RecordingAnalyticsSink analytics;

    void SetUp() override {
        VexoBridge::ResetStatics();
        VexoGames::ResetStatics();
        VexoShare::ResetStatics();
        *VexoSettings::basicSettings = {};
        // The review test counts scene loads from zero, so a count left by an earlier test would
        // move the fourth start.
        GameManager::rateCount = 0;
        Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
        // Nothing listens on this port, so the settings fetch fails locally. The address is in
        // place before any scene loads.
        ServiceAddresses::SetSettingsBase("http://127.0.0.1:" + std::to_string(lip::test::ClosedPort()) +
                                          "/vexo/mobile/db/");
        Analytics::Use(&analytics);
        BuiltInShareSheet().Clear();
        Recorder().Clear();
        h = std::make_unique<Harness>();
    }
    void TearDown() override {
        // The world goes first, while the analytics sink and the service statics it may use are
        // still in place.
        h.reset();
        StoreReview::SetCurrent(nullptr);
        Analytics::Use(nullptr);
        ServiceAddresses::SetSettingsBase("");
        VexoBridge::ResetStatics();
        VexoGames::ResetStatics();
        VexoShare::ResetStatics();
        *VexoSettings::basicSettings = {};
        GameManager::rateCount = 0;
    }
    // The cast is to a reference, so it throws std::bad_cast if another kind of opener is
    // installed.
    static RecordingUrlOpener& Recorder() { return dynamic_cast<RecordingUrlOpener&>(Application::urlOpener()); }

    // From the start scene, consent given, to the home screen of "Game".
    void StartToHome() {
        // A stored 1 stands for consent already given, so the start scene goes on to the level
        // scene without a click.
        h->store().SetInt(GameKeys::IsLoaded, 1);
        ASSERT_TRUE(h->engine().LoadSceneNow("Start"));
        // The step limit turns a start that never finishes into a failed assertion instead of an
        // endless loop.
        for (int i = 0; i < 2000 && h->world().activeScene().name != "Game"; ++i) h->Step();
        ASSERT_EQ(h->world().activeScene().name, "Game");
        h->Step();
    }
    // Splits off the root's name and looks up the rest below it: "Canvas/TopBar/HomeLinks" becomes
    // "TopBar/HomeLinks" under "Canvas". Inactive children are found too, which the checks on
    // hidden buttons need. Only roots of the active scene are searched, and no match gives null.
    GameObject* Find(const std::string& path) {
        for (GameObject* root : h->world().activeScene().rootObjects())
            if (path.rfind(root->name + "/", 0) == 0)
                if (Transform* t = root->transform()->Find(path.substr(root->name.size() + 1))) return t->gameObject();
        return nullptr;
    }
    std::string Toast() { return VexoUI::instance ? VexoUI::instance->textToastMsg->text : ""; }
    // Plays the part of a player who leaves for the browser and returns: focus is lost, game time
    // passes, focus comes back. The home screen's subscribe reward is checked after this round
    // trip.
    void Away(double seconds) {
        h->engine().SetApplicationFocused(false);
        h->StepSeconds(seconds);
        h->engine().SetApplicationFocused(true);
    }
};

TEST_F(ShareScenesTest, HomeScreenSharesAndSubscribesThroughTheStartScenesServices) {
    StartToHome();
    ASSERT_NE(VexoShare::instance, nullptr) << "the services root carries the share component";
    GameObject* share = Find("Canvas/TopBar/HomeLinks/ShareButton");
    GameObject* subscribe = Find("Canvas/TopBar/HomeLinks/SubscribeButton");
    ASSERT_NE(share, nullptr);
    ASSERT_NE(subscribe, nullptr);
    ASSERT_TRUE(subscribe->activeInHierarchy());

    share->GetComponent<Button>()->Click();
    h->Step();
    ASSERT_EQ(BuiltInShareSheet().shared().size(), 1u);
    EXPECT_NE(BuiltInShareSheet().shared()[0].text.find("details?id=com.lipstickrush.game"), std::string::npos);

    // Rewards are checked as a difference from this balance, so the starting amount does not
    // matter.
    const int coins = GameData::GetCoins();
    subscribe->GetComponent<Button>()->Click();
    ASSERT_FALSE(Recorder().opened().empty());
    EXPECT_EQ(Recorder().opened().back(), "https://www.youtube.com/channel/UCLipstickRushGames");
    Away(5);
    EXPECT_EQ(GameData::GetCoins(), coins + 1000);
    EXPECT_EQ(Toast(), "You just rewarded 1,000 coins for subscribing our channel");
    EXPECT_FALSE(subscribe->activeSelf());

    // The next level's home screen keeps it hidden; a tap to play hides the share button with the rest.
    h->engine().LoadSceneNow("Game");
    h->Step();
    // Looked up afresh, because the reload replaced the scene and the earlier pointers belong to
    // the old one.
    EXPECT_FALSE(Find("Canvas/TopBar/HomeLinks/SubscribeButton")->activeSelf());
    ASSERT_TRUE(Find("Canvas/TopBar/HomeLinks")->activeSelf());
    Find("Canvas/ButtonTapToPlay")->GetComponent<Button>()->Click();
    h->Step();
    EXPECT_FALSE(Find("Canvas/TopBar/HomeLinks")->activeSelf());
}

TEST_F(ShareScenesTest, LevelCompletePageSubscribeButtonPaysOnceAndHidesForGood) {
    StartToHome();
    GameObject* page = Find("Canvas/LevelCompleted");
    ASSERT_NE(page, nullptr);
    // Switched on by hand, which reaches the page without playing a level.
    page->SetActive(true);
    h->Step();
    GameObject* button = Find("Canvas/LevelCompleted/Content/YoutubeButton");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->activeInHierarchy());
    const int coins = GameData::GetCoins();
    // Dropping what the start recorded lets the checks below demand exactly one address and one
    // progression event from the click.
    Recorder().Clear();
    analytics.Clear();

    button->GetComponent<Button>()->Click();
    // Unlike the home screen's button, this one pays inside the click: no frame and no trip away
    // lies between.
    EXPECT_EQ(GameData::GetCoins(), coins + 250);
    EXPECT_EQ(Find("Canvas/LevelCompleted/Content/TextCoins")->GetComponent<Text>()->text,
              std::to_string(coins + 250));
    EXPECT_EQ(Prefs::GetString(GameKeys::IsRewardedForYouTube), "true");
    ASSERT_EQ(Recorder().opened().size(), 1u);
    EXPECT_EQ(Recorder().opened()[0], "https://www.youtube.com/channel/UCLipstickRushGames?sub_confirmation=1");
    EXPECT_EQ(analytics.Progressions(), (std::vector<std::string>{"complete:YouTubeSubscribe"}));
    EXPECT_EQ(Toast(), "Successfully Get 250 Coins");
    EXPECT_FALSE(button->activeSelf());

    h->engine().LoadSceneNow("Game");
    h->Step();
    // The reloaded page is opened again by hand; the button must now hide itself because of the
    // stored reward flag.
    Find("Canvas/LevelCompleted")->SetActive(true);
    h->Step();
    EXPECT_FALSE(Find("Canvas/LevelCompleted/Content/YoutubeButton")->activeSelf());
}

// The review the fourth start of a process asks for, with the shipped resource.
TEST_F(ShareScenesTest, FourthStartRunsTheReviewFlowOnce) {
    struct Case {
        const char* name;
        bool failing;
        int launches;
    };
    for (const Case& c : {Case{"the store answers", false, 1}, Case{"the request fails", true, 0}}) {
        SCOPED_TRACE(c.name);
        RecordingStoreReview recording;
        FailingStoreReview failing;
        // The cast gives both branches the base type, as pointers to two different classes have no
        // common type of their own.
        StoreReview::SetCurrent(c.failing ? static_cast<StoreReview*>(&failing) : &recording);
        GameManager::rateCount = 0;
        // With the flag and the counter cleared, the second case begins as an unrated game too.
        h->store().DeleteKey(GameKeys::IsRated);
        // Each load of the level scene counts as one start, and the six frames give the review
        // flow time to end.
        for (int start = 1; start <= 4; ++start) {
            ASSERT_TRUE(h->engine().LoadSceneNow("Game"));
            h->Step(6);
        }
        auto* rate = h->world().FindObjectOfType<GooglePlayRate>();
        ASSERT_NE(rate, nullptr);
        EXPECT_TRUE(rate->finished());
        EXPECT_EQ(c.failing ? failing.requests : recording.requests, 1);
        EXPECT_EQ(c.failing ? failing.launches : recording.launches, c.launches);
        // The flag is expected in both cases, so a failed request also counts as done.
        EXPECT_EQ(h->store().GetInt(GameKeys::IsRated, 0), 1);
        EXPECT_FALSE(h->log().Contains(LogLevel::Error, "review")) << "a failed request ends quietly";
        EXPECT_FALSE(h->log().Contains(LogLevel::Warning, "review"));
        // Both review objects live only for this pass of the loop, so the pointer is withdrawn
        // before they go.
        StoreReview::SetCurrent(nullptr);
    }
}

}  // namespace
