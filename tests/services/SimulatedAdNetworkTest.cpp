/*
 * Steps a simulated ad network through game time and compares the events it raises with the
 * expected list. The fixture subscribes to the network's callbacks and writes each one as a short
 * string into a shared vector, so order and number are checked together. Requests return at once
 * and their events arrive in later frames, which is why a step stands between a call and its
 * check. The remaining tests cover the text form of the network's settings, the command-line flags
 * that carry it, and the blocking of pointer input under a full-screen ad.
 */
#include <gtest/gtest.h>

#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/app/CommandLine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// An eighth of a second is exact in binary, so the times used here add up without rounding: 0.75 s
// is 6 frames and 1.25 s is 10.
EngineOptions EighthSteps() {
    EngineOptions o;
    o.fixedDelta = 0.125f;
    return o;
}

class AdNetworkTest : public ::testing::Test {
protected:
    // Declared before the harness, so it is constructed first and destroyed after it.
    SimulatedAdNetwork net;
    Harness h{EighthSteps()};
    std::vector<std::string> events;

    void SetUp() override {
        AdNetworkSettings s;
        // With one second of latency an answer is due after 8 frames, and the usual wait of 1.25 s
        // leaves two to spare.
        s.latency = 1.0;
        net.Configure(s);
        net.onSdkInitializationCompleted.Add([this] { events.push_back("init"); });
        net.onInterstitialReady.Add([this](const AdInfo&) { events.push_back("ready"); });
        net.onInterstitialLoadFailed.Add([this](const AdError& e) { events.push_back("loadFailed:" + e.description); });
        net.onInterstitialShowFailed.Add([this](const AdError&, const AdInfo&) { events.push_back("showFailed"); });
        net.onInterstitialClosed.Add([this](const AdInfo&) { events.push_back("closed"); });
        net.onRewardedVideoAvailable.Add([this](const AdInfo&) { events.push_back("rewardedAvailable"); });
        net.onRewardedVideoUnavailable.Add([this] { events.push_back("rewardedUnavailable"); });
        net.onRewardedVideoRewarded.Add([this](const AdPlacement&, const AdInfo&) { events.push_back("rewarded"); });
    }
    // Brings the network up and forgets the "init" event, so a test's list begins empty. With the
    // default latency the rewarded video that the network loads by itself is still on its way at
    // this point.
    void Start() {
        net.Init("abcdef012");
        h.StepSeconds(1.25);
        ASSERT_TRUE(net.initialized());
        events.clear();
    }
};

TEST_F(AdNetworkTest, EventsComeInALaterFrameAfterTheLatency) {
    net.Init("abcdef012");
    EXPECT_TRUE(events.empty());
    // 0.75 s falls short of the one-second latency; the next half second carries the total to 1.25
    // s, past it.
    h.StepSeconds(0.75);
    EXPECT_TRUE(events.empty());
    h.StepSeconds(0.5);
    EXPECT_EQ(events, std::vector<std::string>{"init"});
    net.SetLatency(0);
    net.LoadInterstitial();
    EXPECT_EQ(events.size(), 1u);  // never inside the call, even with no latency
    h.Step();
    EXPECT_EQ(events.back(), "ready");
    EXPECT_TRUE(net.IsInterstitialReady());
}

TEST_F(AdNetworkTest, LoadsBeforeTheStartWaitForItAndAMalformedKeyNeverStarts) {
    LogCapture log;
    net.LoadInterstitial();
    net.LoadBanner(AdBannerSize::Banner, AdBannerPosition::Top);
    // The rejected key leaves the two held loads in place: they are answered below, once a good
    // key arrives.
    net.Init("NOT-A-KEY");
    h.StepSeconds(3);
    EXPECT_FALSE(net.initialized());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "app key"));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(net.bannerVisible());

    net.Init("abcdef012");
    // One second for the start and one for the loads make 2 s, so 2.5 s covers both.
    h.StepSeconds(2.5);  // the start, then the held loads
    EXPECT_EQ(events, (std::vector<std::string>{"init", "rewardedAvailable", "ready"}));
    EXPECT_TRUE(net.bannerVisible());
    EXPECT_EQ(net.bannerPosition(), AdBannerPosition::Top);
}

TEST_F(AdNetworkTest, FillRateAndInjectedFailures) {
    Start();
    net.SetLatency(0);
    net.SetFill(0);
    net.LoadInterstitial();
    h.Step();
    EXPECT_EQ(events, std::vector<std::string>{"loadFailed:No fill"});

    net.SetFill(1);
    // An injected failure is used up by one load: with fill at 1, the first load fails and the
    // second is ready.
    net.FailNext(AdFailure::InterstitialLoad);
    net.LoadInterstitial();
    h.Step();
    net.LoadInterstitial();
    h.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"loadFailed:No fill", "loadFailed:No fill", "ready"}));
    // Uses up the ready interstitial, so the sampling below begins without one.
    net.ShowInterstitial();
    net.CloseAd();
    h.StepSeconds(1.5);  // the rewarded video that loads after the start is in, and draws no more
    ASSERT_TRUE(net.IsRewardedVideoAvailable());

    // A fractional fill is repeatable for a seed and lands near its rate.
    auto rate = [&](uint32_t seed) {
        AdNetworkSettings s = net.settings();
        s.fill = 0.3;
        s.seed = seed;
        net.Configure(s);
        int filled = 0;
        for (int i = 0; i < 200; ++i) {
            events.clear();
            net.LoadInterstitial();
            h.Step();
            if (!events.empty() && events.back() == "ready") {
                ++filled;
                // Showing and closing uses up the filled ad, so the next load starts without one;
                // the "closed" event is wiped at the top of the next pass.
                net.ShowInterstitial();
                net.CloseAd();
                h.Step();
            }
        }
        return filled;
    };
    int a = rate(7);
    EXPECT_EQ(rate(7), a);
    // A fill of 0.3 over 200 loads gives 60 on average with a standard deviation of about 6.5, so
    // these limits lie more than four deviations away.
    EXPECT_GT(a, 30);
    EXPECT_LT(a, 90);
}

TEST_F(AdNetworkTest, ShowingNothingReadyFailsAndAClosedInterstitialIsGone) {
    Start();
    net.ShowInterstitial();
    h.Step();
    EXPECT_EQ(events, std::vector<std::string>{"showFailed"});
    net.SetLatency(0);
    net.LoadInterstitial();
    h.Step();
    net.ShowInterstitial();
    EXPECT_EQ(net.showing(), SimulatedAdNetwork::Showing::Interstitial);
    // The ad stops being ready as soon as it is shown, not when it closes.
    EXPECT_FALSE(net.IsInterstitialReady());
    EXPECT_GT(net.remainingSeconds(), 0);
    net.CloseAd();
    h.Step();
    EXPECT_EQ(events.back(), "closed");
    EXPECT_EQ(net.showing(), SimulatedAdNetwork::Showing::None);
}

TEST_F(AdNetworkTest, RewardedVideosPayAtTheEndAndReloadThemselves) {
    // Set before the start, so that the network's own first rewarded load finds nothing.
    net.SetFill(0);
    Start();
    h.StepSeconds(1.25);
    EXPECT_EQ(events, std::vector<std::string>{"rewardedUnavailable"});
    EXPECT_FALSE(net.IsRewardedVideoAvailable());
    net.SetFill(1);
    // No load is called here: the network tries again by itself, and 7 s covers its delay and the
    // latency.
    h.StepSeconds(7);  // the retry
    ASSERT_TRUE(net.IsRewardedVideoAvailable());

    events.clear();
    net.ShowRewardedVideo();
    // The harness keeps stepping after this call, so it is the network that must hold its
    // countdown.
    net.OnApplicationPause(true);
    h.StepSeconds(10);  // paused: the video holds
    EXPECT_TRUE(events.empty());
    net.OnApplicationPause(false);
    // The whole video length is still to run after the pause; the extra 0.25 s is two frames.
    h.StepSeconds(net.settings().videoSeconds + 0.25);
    EXPECT_EQ(events, std::vector<std::string>{"rewarded"});
    EXPECT_EQ(net.showing(), SimulatedAdNetwork::Showing::RewardedVideo);  // until the player closes it
    // Closing sets off the next load, and 1.5 s covers its one second of latency.
    net.CloseAd();
    h.StepSeconds(1.5);
    EXPECT_TRUE(net.IsRewardedVideoAvailable());
}

TEST_F(AdNetworkTest, AutoCloseEndsAdsWhenTheirCountdownEnds) {
    // Starting from the current settings changes just these two fields and keeps the ad lengths,
    // one of which is read below.
    AdNetworkSettings s = net.settings();
    s.autoClose = true;
    s.latency = 0;
    net.Configure(s);
    Start();
    net.LoadInterstitial();
    h.Step();
    net.ShowInterstitial();
    h.StepSeconds(s.interstitialSeconds + 0.5);
    EXPECT_EQ(net.showing(), SimulatedAdNetwork::Showing::None);
    EXPECT_EQ(events.back(), "closed");
}

// A key left out keeps its default: "latency=0" leaves fill at 1 and "fill=0" leaves latency at
// 0.5. Ranges, unknown keys, missing values, a trailing comma and empty text are refused.
TEST(AdNetworkSettingsTest, ParseTable) {
    struct Case {
        const char* text;
        bool ok;
        double fill, latency;
    } cases[] = {
        {"fill=0.8,latency=2", true, 0.8, 2},
        {"latency=0", true, 1, 0},
        {"fill=0", true, 0, 0.5},
        {"fill=1.5", false, 0, 0},
        {"latency=-1", false, 0, 0},
        {"fill=abc", false, 0, 0},
        {"speed=3", false, 0, 0},
        {"fill", false, 0, 0},
        {"fill=0.5,", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        AdNetworkSettings s;
        std::string error;
        EXPECT_EQ(SimulatedAdNetwork::ParseSettings(c.text, s, &error), c.ok) << error;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(s.fill, c.fill);
            EXPECT_DOUBLE_EQ(s.latency, c.latency);
        } else {
            EXPECT_FALSE(error.empty());
            // A refused text changes nothing, not even by its valid part: "fill=0.5," must leave
            // fill at the default.
            EXPECT_DOUBLE_EQ(s.fill, AdNetworkSettings{}.fill);
        }
    }
}

TEST(ServicesFlagsTest, AdsAndSettingsUrl) {
    auto r = ParseCommandLine({"--headless", "--ads", "fill=0.5,latency=1", "--settings-url",
                               "http://127.0.0.1:8787/vexo/mobile/db/"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.adSettings, "fill=0.5,latency=1");
    EXPECT_EQ(r.options.settingsUrl, "http://127.0.0.1:8787/vexo/mobile/db/");
    EXPECT_TRUE(r.options.headless);
    // Each list begins with the flag at fault, so the error text can be checked for that name. The
    // cases are a missing value, a fill above 1 and an address with the wrong scheme.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--ads"}, {"--ads", "fill=2"},
                                         {"--settings-url"}, {"--settings-url", "ftp://x/"}}) {
        auto b = ParseCommandLine(bad);
        EXPECT_FALSE(b.ok) << bad[0];
        EXPECT_NE(b.error.find(bad[0]), std::string::npos) << b.error;
    }
    EXPECT_NE(UsageText().find("--ads fill="), std::string::npos);
    EXPECT_NE(UsageText().find("--settings-url"), std::string::npos);
}

// While a full-screen ad shows, a tap on it reaches neither the buttons under it nor game code.
TEST_F(AdNetworkTest, AnAdOnScreenKeepsThePointerFromTheGame) {
    Start();
    net.SetLatency(0);
    net.LoadInterstitial();
    h.Step();
    GameObject* canvas = h.Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* go = h.Create("Button", canvas);
    auto* rect = go->AddComponent<RectTransform>();
    // Anchors from corner to corner stretch the button with the canvas, so the tap at (100, 100)
    // lands on it.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    go->AddComponent<Image>();
    int clicks = 0;
    go->AddComponent<Button>()->AddListener([&] { ++clicks; });
    h.Step();
    // Presses and releases with a frame for each, and reads the polled button state in between,
    // the one moment it can be held. This covers game code that polls as well as the UI's click.
    auto tap = [&] {
        h.input().PointerDown(100, 100);
        h.Step();
        bool seen = Input::GetMouseButton(0);
        h.input().PointerUp(100, 100);
        h.Step();
        return seen;
    };
    net.ShowInterstitial();
    EXPECT_FALSE(tap());
    EXPECT_EQ(clicks, 0);
    net.CloseAd();
    h.Step();
    tap();
    EXPECT_EQ(clicks, 1);  // the UI has the pointer back
}

}  // namespace
