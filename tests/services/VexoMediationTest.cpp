/*
 * Runs the VexoMediation adapter against a simulated ad network that records the calls it
 * receives. A settings notification decides whether ads are on and starts the network; the
 * network's events then come back in later frames and drive the interstitial loads, the banner
 * flag and the rewards passed on through VexoBridge. Tests mix real requests with events raised by
 * hand, and compare call counts before and after a step. The network must be in use before an
 * adapter is created and must outlive it. The last tests cover scene loads and the ad controllers
 * that start nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "BuildSettings.h"
#include "game/GameData.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"
#include "rewards/CurrencyAnimation.h"
#include "rewards/LevelCompleted.h"
#include "services/AdNetworkController.h"
#include "services/AdNetworkIdsScriptable.h"
#include "services/VexoBridge.h"
#include "services/VexoMediation.h"
#include "services/VexoSettings.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

EngineOptions QuarterSteps() {
    EngineOptions o;
    // Four steps are one second, which is why waits below are written as 4 times the seconds.
    o.fixedDelta = 0.25f;
    return o;
}

// The adapter against its own simulated network with instant loads, stepping a quarter second per frame.
class MediationTest : public ::testing::Test {
protected:
    // Declared before the harness, so it is destroyed after the components that listen to its
    // events.
    SimulatedAdNetwork net;
    Harness h{QuarterSteps()};
    VexoMediation* ads = nullptr;

    void SetUp() override {
        // Must come before the adapter is created, so that the adapter subscribes to this network.
        AdNetwork::Use(&net);
        AdNetworkSettings s;
        s.latency = 0;
        // A rewarded video pays only after these 5 seconds, which the reward tests below count out
        // in steps.
        s.videoSeconds = 5;
        net.Configure(s);
        VexoBridge::ResetStatics();
        *VexoSettings::basicSettings = {};
        GameObject* services = h.Create("Services");
        services->AddComponent<VexoBridge>();
        ads = h.Create("Ads")->AddComponent<VexoMediation>();
    }
    void TearDown() override {
        AdNetwork::Use(nullptr);
        VexoBridge::ResetStatics();
        *VexoSettings::basicSettings = {};
    }

    // Compares whole entries, and arguments are part of an entry: "LoadBanner:top" is not counted
    // as "LoadBanner:bottom".
    int Calls(const std::string& name) const {
        return static_cast<int>(std::count(net.calls().begin(), net.calls().end(), name));
    }
    void Settle() { h.Step(2); }  // instant network events arrive in the next frame
    // Settings that switch ads on, told the way the settings component tells them.
    void Notify(int adsVisibility = 1, const std::string& disableAdsVersions = "") {
        VexoSettings::basicSettings->adsVisibility = adsVisibility;
        VexoSettings::basicSettings->disableAdsVersions = disableAdsVersions;
        VexoSettings::GameSettingsFetchNotifies.Raise("Success");
    }
    // The initialisation event already loads one interstitial, so later tests compare counts with
    // a starting value. A failed ASSERT leaves only this helper, not the test that called it.
    void StartNetwork() {
        Notify();
        Settle();
        ASSERT_TRUE(net.initialized());
    }
    // The target must lie on the quarter-second grid, as the final time is compared exactly.
    void AdvanceTo(double t) {
        while (h.engine().clock().time() < t) h.Step();
        ASSERT_EQ(h.engine().clock().time(), t);
    }
};

// Ads are off when the visibility is 0 or when the disabled text equals this version exactly. The
// text is not split or searched, so a list of versions or a leading "v" leaves ads on.
TEST_F(MediationTest, AdsEnabledRule) {
    struct Case {
        int adsVisibility;
        std::string disableAdsVersions;
        bool disabled;
    } cases[] = {
        {1, "", false},
        {2, "", false},
        {0, "", true},
        {1, Application::version(), true},
        {1, Application::version() + ",9.9.9", false},   // a list that contains the version is not the version
        {1, "v" + Application::version(), false},
        {0, Application::version(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.adsVisibility) + " / \"" + c.disableAdsVersions + "\"");
        int inits = Calls("Init:" + std::string(build::kMediationAppKey));
        // Starts from the opposite of the expected value, so the check proves that the
        // notification wrote the flag.
        ads->disableAds = !c.disabled;
        Notify(c.adsVisibility, c.disableAdsVersions);
        EXPECT_EQ(ads->disableAds, c.disabled);
        // Each notification that leaves ads on starts the network again, so the count rises by one
        // per such case, not just once.
        EXPECT_EQ(Calls("Init:" + std::string(build::kMediationAppKey)) - inits, c.disabled ? 0 : 1);
    }
    EXPECT_TRUE(h.log().Contains(LogLevel::Info, "Server Call Back Success"));

    // No settings record: the decision stays as it was.
    ads->disableAds = true;
    VexoSettings::basicSettings.reset();
    VexoSettings::GameSettingsFetchNotifies.Raise("Success");
    EXPECT_TRUE(ads->disableAds);
    // TearDown assigns through this pointer and needs a record behind it.
    VexoSettings::basicSettings = std::make_shared<VexoBasicGameSettingsData>();
}

TEST_F(MediationTest, AdsOffNeverStartsTheNetworkAndOnlyRewardedRequestsAreTried) {
    Notify(0);
    Settle();
    EXPECT_TRUE(ads->disableAds);
    EXPECT_FALSE(net.initialized());
    VexoBridge::ShowBanner();
    VexoBridge::ShowInterstialAd();
    int ran = 0;
    // Banner and interstitial requests stop at the disabled flag. A rewarded request goes on to
    // ask whether a video is available, finds none because the network never started, and logs
    // that; the callback does not run.
    VexoBridge::ShowRewardedVideo([&] { ++ran; });
    Settle();
    EXPECT_EQ(Calls("LoadBanner:bottom"), 0);
    EXPECT_EQ(Calls("ShowInterstitial"), 0);
    EXPECT_EQ(Calls("LoadInterstitial"), 0);
    EXPECT_TRUE(h.log().Contains(LogLevel::Info, "Rewarded Unavailable"));
    EXPECT_EQ(ran, 0);
}

TEST_F(MediationTest, StartLoadsTheFirstInterstitialAndShowsItOnRequest) {
    StartNetwork();
    EXPECT_EQ(Calls("LoadInterstitial"), 1);  // from the initialisation event
    EXPECT_TRUE(h.log().Contains(LogLevel::Info, "integration check requested"));
    EXPECT_TRUE(h.log().Contains(LogLevel::Info, "ad network version " + net.PluginVersion()));
    ASSERT_TRUE(net.IsInterstitialReady());
    VexoBridge::ShowInterstialAd();
    // The network shows the ad at once, but its success event is only delivered in a later frame,
    // so the log is checked after settling.
    EXPECT_EQ(net.showing(), SimulatedAdNetwork::Showing::Interstitial);
    Settle();
    EXPECT_TRUE(h.log().Contains(LogLevel::Info, "interstitial show succeeded"));
    EXPECT_TRUE(h.log().Contains(LogLevel::Info, "impression data ready"));
    AdvanceTo(10);
    net.CloseAd();
    Settle();
    // The close ran the back-off: 10 s is past the first 5 s wait.
    EXPECT_EQ(Calls("LoadInterstitial"), 2);
    // The wait is 5 seconds times this value, so the next load has to wait 10 seconds.
    EXPECT_EQ(ads->extraTime, 2);
}

// A failure loads again only once 5 seconds times extraTime have passed since the last such load.
// From 0 the wait is 5: 2 is too early and 6 loads. The wait is then 10 from 6, so 12 and 14 are
// too early and 16 loads. Waiting exactly long enough counts.
TEST_F(MediationTest, BackOffLoadsOnlyWhenItsGrowingWaitIsOverAndNeverResets) {
    StartNetwork();
    // Leaves out the load that initialisation made.
    int before = Calls("LoadInterstitial");
    // Returns all loads since the start of the test, not those of one call, so an unchanged number
    // means that nothing was loaded. The event is raised directly, so its effect is there without
    // another frame.
    auto failAt = [&](double t) {
        AdvanceTo(t);
        net.onInterstitialLoadFailed.Raise({509, "No fill"});
        return Calls("LoadInterstitial") - before;
    };
    EXPECT_EQ(failAt(2), 0);
    EXPECT_EQ(failAt(6), 1);
    EXPECT_FLOAT_EQ(ads->lastCalledEventTime, 6.0f);
    EXPECT_EQ(ads->extraTime, 2);
    EXPECT_EQ(failAt(12), 1);
    EXPECT_EQ(failAt(14), 1);
    EXPECT_TRUE(ads->isLastInterstitialFailed);
    EXPECT_EQ(failAt(16), 2);  // 10 s after the load at 6 s
    EXPECT_EQ(ads->extraTime, 3);
    ads->disableAds = true;
    // 40 is 24 seconds after the last load, beyond the third wait of 15, so only the disabled flag
    // holds this one back.
    EXPECT_EQ(failAt(40), 2);
}

TEST_F(MediationTest, AShowAfterAShowFailureLoadsAtOnce) {
    StartNetwork();
    // Makes the show fail, not the load, so the ad is used up and the failure flag is set.
    net.FailNext(AdFailure::InterstitialShow);
    VexoBridge::ShowInterstialAd();
    Settle();
    EXPECT_TRUE(ads->isLastInterstitialFailed);
    EXPECT_FALSE(net.IsInterstitialReady());
    int before = Calls("LoadInterstitial");
    // Goes to the adapter directly, past the bridge's pacing. Nothing is ready, but the recorded
    // failure makes it load at once and clears the flag.
    VexoMediation::instance->ShowInterstitialAd();  // well inside any back-off wait
    EXPECT_EQ(Calls("LoadInterstitial") - before, 1);
    EXPECT_FALSE(ads->isLastInterstitialFailed);
    EXPECT_TRUE(h.log().Contains(LogLevel::Info, "Not Available"));
    // Without a failure, nothing ready means nothing loaded.
    net.FailNext(AdFailure::InterstitialLoad, 100);
    VexoMediation::instance->ShowInterstitialAd();
    Settle();
    // Cleared by hand to get the pair under test: nothing ready and no failure on record.
    ads->isLastInterstitialFailed = false;
    before = Calls("LoadInterstitial");
    VexoMediation::instance->ShowInterstitialAd();
    EXPECT_EQ(Calls("LoadInterstitial") - before, 0);
}

TEST_F(MediationTest, RewardsReachTheBridgeOnlyForAVideoWatchedToTheEnd) {
    StartNetwork();
    ASSERT_TRUE(net.IsRewardedVideoAvailable());
    // The two callbacks add 1 and 10, so the total shows which of them was paid and how often.
    int paid = 0;
    VexoBridge::ShowRewardedVideo([&] { ++paid; });
    EXPECT_EQ(net.showing(), SimulatedAdNetwork::Showing::RewardedVideo);
    // 12 steps are 3 seconds, short of the 5 the video needs, so closing now must pay nothing.
    h.Step(4 * 3);  // 3 of 5 seconds
    net.CloseAd();
    Settle();
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(h.log().Contains(LogLevel::Info, "rewarded video closed"));

    ASSERT_TRUE(net.IsRewardedVideoAvailable());  // reloaded after the close
    VexoBridge::ShowRewardedVideo([&] { paid += 10; });
    // 20 steps cover the full 5 seconds and the extra one lets the reward event arrive.
    h.Step(4 * 5 + 1);
    EXPECT_EQ(paid, 10);
    // Two more seconds with the ad open: the reward is given once per video, not for as long as it
    // stays up.
    h.Step(8);  // still open: no second payment
    net.CloseAd();
    Settle();
    EXPECT_EQ(paid, 10);
}

// The level-complete page's claim, end to end through the simulated network: the bonus is paid when the video
// has been watched, at the multiple under the needle.
TEST_F(MediationTest, LevelCompleteClaimPaysTheNeedlesMultipleThroughTheNetwork) {
    AdNetworkSettings s = net.settings();
    s.autoClose = true;  // nobody clicks: each ad closes when its countdown ends
    net.Configure(s);
    StartNetwork();
    // The balance is shared data, so it starts from 0 and the final number is the payment itself.
    GameData::SetCoins(0);
    GameObject* go = h.Create("LevelCompleted");
    // Kept inactive while it is put together, so the page does not open before its fields are
    // filled.
    go->SetActive(false);
    auto* page = go->AddComponent<LevelCompleted>();
    page->currentMoney = 100;
    GameObject* needle = h.Create("Needle", go);
    // The needle and the markers have the same parent, so their local x values can be compared
    // directly.
    needle->transform()->SetLocalPosition({10, 0, 0});
    page->needle = needle->AddComponent<RectTransform>();
    // The needle at 10 is 110 from Point2, 10 from Point3 and 90 from Point5, so Point3 is the
    // nearest.
    for (auto [name, x] : {std::pair{"Point2", -100.0f}, std::pair{"Point3", 0.0f}, std::pair{"Point5", 100.0f}}) {
        GameObject* marker = h.Create(name, go);
        marker->transform()->SetLocalPosition({x, 0, 0});
        page->xPoints.push_back(marker->AddComponent<RectTransform>());
    }
    GameObject* batch = h.Create("Bonus", go);
    page->currencyAnimFinish = batch->AddComponent<CurrencyAnimation>();
    page->currencyAnimFinish->listOfCurrencyImage.push_back(h.Create("Coin", batch));
    go->SetActive(true);
    // Without this wait, an ad opened by the page itself could still be up and be mistaken for the
    // claimed video.
    h.Step(4 * 6);  // whatever the page showed on opening has closed by now
    ASSERT_EQ(net.showing(), SimulatedAdNetwork::Showing::None);
    ASSERT_TRUE(net.IsRewardedVideoAvailable());

    page->ButtonClaim();
    EXPECT_EQ(net.showing(), SimulatedAdNetwork::Showing::RewardedVideo);
    h.Step(4 * 3);
    EXPECT_EQ(GameData::GetCoins(), 0);  // not before the video ends
    // Six seconds in all, past the 5 second video. With Point3 nearest and currentMoney at 100,
    // the claim adds 200.
    h.Step(4 * 3);
    EXPECT_EQ(GameData::GetCoins(), 200);
    EXPECT_FALSE(page->buttonClaim);
}

TEST_F(MediationTest, ARewardWithNoStoredCallbackOnlyLogs) {
    StartNetwork();
    // Empties the slot, since a callback from an earlier request would otherwise stay stored and
    // be run.
    VexoBridge::callBack = nullptr;
    net.onRewardedVideoRewarded.Raise({"DefaultRewardedVideo", "Coins", 1}, AdInfo{});
    EXPECT_TRUE(h.log().Contains(LogLevel::Info, "rewarded video rewarded"));
}

// The flag follows the network's events and not the requests: it turns on when a load is reported
// and off when one fails. Hiding is the exception and clears it immediately, without waiting for a
// frame.
TEST_F(MediationTest, BannerFlags) {
    StartNetwork();
    // Read when the banner is requested, so changing it here is early enough.
    ads->bannerPosition = AdBannerPosition::Top;
    EXPECT_FALSE(ads->IsBannerVisible());
    VexoBridge::HideBanner();  // destroying with nothing shown
    EXPECT_FALSE(ads->isBannerVisible);

    VexoBridge::ShowBanner();
    EXPECT_FALSE(ads->isBannerVisible);  // not until the network says so
    Settle();
    EXPECT_TRUE(ads->isBannerVisible);
    EXPECT_TRUE(net.bannerVisible());
    EXPECT_EQ(net.bannerPosition(), AdBannerPosition::Top);
    EXPECT_EQ(Calls("LoadBanner:top"), 1);

    // The failed load clears the flag even though an earlier banner had loaded.
    net.FailNext(AdFailure::BannerLoad);
    VexoBridge::ShowBanner();  // every call loads again
    Settle();
    EXPECT_FALSE(ads->isBannerVisible);

    VexoBridge::ShowBanner();
    Settle();
    EXPECT_TRUE(ads->isBannerVisible);
    VexoBridge::HideBanner();
    EXPECT_FALSE(ads->isBannerVisible);
    EXPECT_FALSE(net.bannerVisible());
}

TEST_F(MediationTest, PauseIsForwardedAndDisablingDropsOnlyTheSettings) {
    // The network has not been started in this test, so pausing is passed on regardless of that.
    h.engine().SetApplicationPaused(true);
    h.engine().SetApplicationPaused(false);
    EXPECT_EQ(Calls("Pause:true"), 1);
    EXPECT_EQ(Calls("Pause:false"), 1);

    // While disabled the adapter misses the settings notification, so ads are switched on in the
    // record but the network is not started.
    ads->SetEnabled(false);
    Notify();
    Settle();
    EXPECT_FALSE(net.initialized());
    net.onBannerLoaded.Raise(AdInfo{});  // network events are still heard
    EXPECT_TRUE(ads->isBannerVisible);
    ads->SetEnabled(true);
    net.onBannerLoadFailed.Raise({1, "x"});
    EXPECT_FALSE(ads->isBannerVisible);
    // A count of 2 would mean that enabling had subscribed to the network events a second time.
    EXPECT_EQ(h.log().Count(LogLevel::Info, "banner load failed"), 1);  // heard once after enabling again
}

TEST_F(MediationTest, DebugPanelButtons) {
    const auto& b = VexoMediation::DebugButtons();
    ASSERT_EQ(b.size(), 5u);
    // Captions are C strings, so their text has to be compared and not their pointers.
    EXPECT_STREQ(b[0].caption, "Show Rewarded Video");
    // Position and size are shares of the screen. The wide button ends at 0.10 + 0.80 = 0.90, and
    // the right-hand ones end at the same edge with 0.55 + 0.35.
    EXPECT_EQ(b[0].fraction, (Rect{0.10f, 0.15f, 0.80f, 0.08f}));
    EXPECT_STREQ(b[2].caption, "Show Interstitial");
    EXPECT_EQ(b[2].fraction, (Rect{0.55f, 0.25f, 0.35f, 0.08f}));
    EXPECT_STREQ(b[4].caption, "Destroy Banner");
    EXPECT_EQ(b[4].fraction, (Rect{0.55f, 0.35f, 0.35f, 0.08f}));
    ads->OnGUI2();  // outside a GUI pass nothing is pressed
    EXPECT_TRUE(net.calls().empty());
}

TEST(MediationSceneTest, SurvivesSceneLoadsAndALaterCopyRemovesItself) {
    // Lives outside the inner block, so its listener counts can still be read after the harness
    // and the adapter are gone.
    SimulatedAdNetwork net;
    AdNetwork::Use(&net);
    {
        Harness h;
        // The same text is loaded twice, so the second load brings a second adapter while the
        // first is still alive. The banner position is given by name and has to arrive as the enum
        // value.
        const char* scene = R"({"name": "Level", "objects": [
            {"id": 1, "name": "Ads", "components": [{"type": "VexoMediation", "bannerPosition": "Top"}]}]})";
        ASSERT_TRUE(h.LoadSceneText(scene, "a.json"));
        h.Step();
        VexoMediation* first = VexoMediation::instance;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->bannerPosition, AdBannerPosition::Top);
        ASSERT_TRUE(h.LoadSceneText(scene, "b.json"));
        // The later copy needs frames to run before it has removed itself.
        h.Step(2);
        EXPECT_EQ(VexoMediation::instance, first);
        EXPECT_EQ(h.world().persistentScene().AllObjects().size(), 1u);
        EXPECT_EQ(net.onBannerLoaded.size(), 1u);  // one adapter hears the network
        // There is no bridge in this scene, so the single listener is the surviving adapter.
        EXPECT_EQ(VexoSettings::GameSettingsFetchNotifies.size(), 1u);
    }
    EXPECT_EQ(VexoMediation::instance, nullptr);
    // A listener left behind would be called on an object that no longer exists.
    EXPECT_EQ(net.onBannerLoaded.size(), 0u);  // a destroyed adapter is never called back
    EXPECT_EQ(VexoSettings::GameSettingsFetchNotifies.size(), 0u);
    // There is no fixture here, and the local network is about to be destroyed, so it must not
    // stay in use.
    AdNetwork::Use(nullptr);
}

TEST(DormantAdNetworkTest, IdsFromTheBuildAndTheSameRuleWithoutStartingAnything) {
    EXPECT_EQ(AdNetworkController::android_App_Id, build::adids::android_App_Id);
    EXPECT_EQ(AdNetworkController::ios_OpenAd_Id, build::adids::ios_OpenAd_Id);
    // These ids only have to be filled in; their values are not compared.
    for (const std::string* id : {&AdNetworkController::android_Banner_Id, &AdNetworkController::android_Interstitial_Id,
                                  &AdNetworkController::android_Interstitial_Id_Only_Text,
                                  &AdNetworkController::android_Rewarded_Interstitial_Id,
                                  &AdNetworkController::android_Rewarded_Id, &AdNetworkController::android_OpenAd_Id,
                                  &AdNetworkController::ios_App_Id, &AdNetworkController::ios_Banner_Id,
                                  &AdNetworkController::ios_Interstitial_Id,
                                  &AdNetworkController::ios_Interstitial_Id_Only_Text,
                                  &AdNetworkController::ios_Rewarded_Interstitial_Id,
                                  &AdNetworkController::ios_Rewarded_Id})
        EXPECT_FALSE(id->empty());

    SimulatedAdNetwork net;
    AdNetwork::Use(&net);
    Harness h;
    GameObject* go = h.Create("Dormant");
    auto* controller = go->AddComponent<AdNetworkController>();
    // Nothing is asked of this component; the empty call list at the end shows that it leaves the
    // network alone.
    go->AddComponent<AdNetworkControllerV3>();
    auto* ids = go->AddComponent<AdNetworkIdsScriptable>();
    EXPECT_TRUE(ids->GetIds().empty());
    ids->ids_ANDRIOD = {"a1"};
    ids->ids_IOS = {"i1"};
    // Both lists are filled, and this build takes the Android one.
    EXPECT_EQ(ids->GetIds(), std::vector<std::string>{"a1"});

    // Visibility is on, so only the matching version can switch ads off in the checks below.
    VexoSettings::basicSettings->adsVisibility = 1;
    VexoSettings::basicSettings->disableAdsVersions = Application::version();
    VexoSettings::GameSettingsFetchNotifies.Raise("Success");
    EXPECT_FALSE(controller->disableAds);  // nobody subscribed it
    // Called by hand, it applies the same rule as the adapter, including the log line.
    controller->ServerCallBack("Success");
    EXPECT_TRUE(controller->disableAds);
    EXPECT_TRUE(h.log().Contains(LogLevel::Info, "Server Call Back Success"));
    VexoSettings::basicSettings->disableAdsVersions = "";
    controller->ServerCallBack("x");
    EXPECT_FALSE(controller->disableAds);
    // Holds even after ads were allowed again: the controller changes its flag but starts nothing.
    EXPECT_TRUE(net.calls().empty());
    *VexoSettings::basicSettings = {};
    AdNetwork::Use(nullptr);
}

}  // namespace
