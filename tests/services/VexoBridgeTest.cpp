/*
 * Drives the static calls of VexoBridge and JAllCalls in a scene built by code and reads most
 * results back from the engine's log. Each test decides what the services object holds: the bridge
 * alone, an ad adapter too, or a UI as well, because the forwards act by what is present. Game
 * time moves only when the harness steps, so the pacing of ads can be checked at exact moments.
 * The bridge's state and the settings record are shared by the whole process, so the fixture
 * resets them around each test.
 */
#include <gtest/gtest.h>

#include "platform/app/Application.h"
#include "platform/app/RecordingUrlOpener.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "services/JAllCalls.h"
#include "services/JClikManagar.h"
#include "platform/ui/Text.h"
#include "services/VexoBridge.h"
#include "services/VexoGames.h"
#include "services/VexoMediation.h"
#include "services/VexoSettings.h"
#include "services/VexoUI.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// A quarter second is exact in binary, so the table's times are hit exactly.
EngineOptions QuarterSteps() {
    EngineOptions o;
    // Four steps make one second of game time; the step counts in the tests rest on this.
    o.fixedDelta = 0.25f;
    return o;
}

class BridgeTest : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test, so each one starts with its own clock at
    // zero and its own log.
    Harness h{QuarterSteps()};
    GameObject* services = nullptr;

    void SetUp() override {
        // Pacing state lives in statics that outlast a test, so it is reset before and after. The
        // next line writes through the settings pointer, so a test that empties that pointer must
        // put a record back before it ends.
        VexoBridge::ResetStatics();
        *VexoSettings::basicSettings = {};
        services = h.Create("Services");
        services->AddComponent<VexoBridge>();
    }
    void TearDown() override { VexoBridge::ResetStatics(); }

    // Kept out of SetUp because several tests need to see the bridge with no adapter, or with one
    // that arrives late.
    void AddAdapter() { services->AddComponent<VexoMediation>(); }
    // The services UI with a toast and nothing else: overlays without pictures log why they stay shut.
    VexoUI* AddUi() {
        auto* ui = services->AddComponent<VexoUI>();
        GameObject* toast = h.Create("Toast", services);
        ui->objToastMsg = toast;
        ui->textToastMsg = toast->AddComponent<Text>();
        // Starts hidden, so a test can tell that a toast message switched it on.
        toast->SetActive(false);
        return ui;
    }
    // A cast to a reference throws if another kind of opener is installed, so a wrong setup fails
    // the test instead of giving a null pointer.
    RecordingUrlOpener& Recorder() { return dynamic_cast<RecordingUrlOpener&>(Application::urlOpener()); }
    // Takes only multiples of 0.25 that are not in the past, since the end time is compared
    // exactly. Do not call it while the time scale is 0: the clock would stand still and the loop
    // would not end. A failed ASSERT here leaves this helper only; the calling test goes on.
    void AdvanceTo(double t) {
        while (h.engine().clock().time() < t) h.Step();
        ASSERT_EQ(h.engine().clock().time(), t);
    }
    // A request held back by the gate leaves no such line, so this counts the ones that got
    // through.
    int Interstitials() { return h.log().Count(LogLevel::Info, "interstitial requested"); }
    // The ad requests that reached the adapter or the overlay, in order: 'B' big ad, 'I' interstitial.
    std::string AdSequence() {
        // The log keeps its lines in order, so the string shows the order of the requests. A big
        // ad is recognised by the line the overlay logs when it has no picture, so 'B' appears
        // only after AddUi.
        std::string s;
        for (const auto& line : h.log().Lines()) {
            if (line.text.find("Big Add Not loaded at Portrait") != std::string::npos) s += 'B';
            if (line.text.find("interstitial requested") != std::string::npos) s += 'I';
        }
        return s;
    }
};

// With a delay of 30, the request at 0.5 passes as the first one, 10 is only 9.5 later and is
// held, 30.5 is exactly 30 later and passes, and 31 is 0.5 after that and is held. The times must
// rise, because the clock cannot go back.
TEST_F(BridgeTest, PacingTable) {
    AddAdapter();
    VexoBridge::delayInAds = 30;
    struct Case { double at; bool passes; } cases[] = {{0.5, true}, {10, false}, {30.5, true}, {31, false}};
    for (const auto& c : cases) {
        AdvanceTo(c.at);
        int before = Interstitials();
        VexoBridge::ShowInterstialAd();
        EXPECT_EQ(Interstitials() - before, c.passes ? 1 : 0) << "request at " << c.at;
    }
    // Two of the four requests passed; the held ones neither count nor move the stored time.
    EXPECT_EQ(VexoBridge::firstAdCount, 2);
    EXPECT_FLOAT_EQ(VexoBridge::lastAdsShownedTime, 30.5f);
}

TEST_F(BridgeTest, NoDelayLetsEveryRequestPassAndTheTextFormIsPacedAlike) {
    AddAdapter();
    VexoBridge::ShowInterstialAd();
    VexoBridge::ShowInterstialAd();
    VexoBridge::ShowInterstialAdOnlyText();
    EXPECT_EQ(Interstitials(), 3);

    // The clock has not moved since the last request, so any delay above zero must hold the text
    // form if it shares the pacing state.
    VexoBridge::delayInAds = 30;
    VexoBridge::ShowInterstialAdOnlyText();
    EXPECT_EQ(Interstitials(), 3);
}

TEST_F(BridgeTest, AStillClockKeepsTheDelayFromRunningDown) {
    AddAdapter();
    VexoBridge::delayInAds = 5;
    VexoBridge::ShowInterstialAd();
    h.engine().clock().SetTimeScale(0);
    // 400 steps of 0.25 would be 100 seconds, far more than the delay of 5, but scaled time stays
    // where it was.
    h.Step(400);  // 100 real seconds while paused
    VexoBridge::ShowInterstialAd();
    EXPECT_EQ(Interstitials(), 1);
    h.engine().clock().SetTimeScale(1);
    // 20 steps are 5 seconds of running time, exactly the delay, which is enough to pass.
    h.Step(20);
    VexoBridge::ShowInterstialAd();
    EXPECT_EQ(Interstitials(), 2);
}

TEST_F(BridgeTest, WithoutAnAdapterTheGateLeavesItsStateAlone) {
    VexoBridge::delayInAds = 30;
    // Moves off zero, so that a wrongly stored request time would differ from the initial 0.
    AdvanceTo(2);
    VexoBridge::ShowInterstialAd();
    VexoBridge::ShowInterstialAdOnlyTextDirect();
    EXPECT_EQ(VexoBridge::firstAdCount, 0);
    EXPECT_EQ(VexoBridge::lastAdsShownedTime, 0.0f);
    AddAdapter();
    // Had the earlier calls been recorded at 2, the delay of 30 would hold this one back.
    VexoBridge::ShowInterstialAd();  // still the first request of the process
    EXPECT_EQ(Interstitials(), 1);
}

TEST_F(BridgeTest, DirectRequestSkipsTheGateAndRestartsTheDelay) {
    AddAdapter();
    VexoBridge::delayInAds = 30;
    VexoBridge::ShowInterstialAd();
    // Only 3 of the 30 seconds have gone by, so a request through the gate would be held here.
    AdvanceTo(3);
    VexoBridge::ShowInterstialAdOnlyTextDirect();
    EXPECT_EQ(Interstitials(), 2);
    EXPECT_FLOAT_EQ(VexoBridge::lastAdsShownedTime, 3.0f);
    AdvanceTo(31);  // 30 after the first request but not after the direct one
    // Measured from the direct request this is 31 - 3 = 28 seconds, still short of 30.
    VexoBridge::ShowInterstialAd();
    EXPECT_EQ(Interstitials(), 2);
}

TEST_F(BridgeTest, AdvanceAdRotatesBigAdWithTwoPacedInterstitials) {
    AddAdapter();
    AddUi();
    // The count before each call picks the turn: 0 and 3 give the big ad, the others an
    // interstitial. With no delay set, every interstitial passes.
    for (int i = 0; i < 6; ++i) VexoBridge::ShowAdvanceAd();
    EXPECT_EQ(AdSequence(), "BIIBII");
    EXPECT_EQ(VexoBridge::bigAdCount, 6);

    // The interstitial turns stay subject to the gate; the count moves on regardless.
    VexoBridge::delayInAds = 100;
    // Counts 6, 7 and 8: the big ad is shown, then both interstitials are held because the clock
    // stands still. Since held turns are counted too, the rotation cannot get stuck on an ad that
    // the gate refuses.
    for (int i = 0; i < 3; ++i) VexoBridge::ShowAdvanceAd();
    EXPECT_EQ(AdSequence(), "BIIBIIB");
    EXPECT_EQ(VexoBridge::bigAdCount, 9);
}

TEST_F(BridgeTest, RewardRunsTheLatestCallbackAndKeepsIt) {
    AddAdapter();
    std::string ran;
    // Both kinds of rewarded request share one callback slot, so the second call replaces 'A'
    // before it ever runs. The lambdas refer to a local string and must not be called after this
    // test returns.
    VexoBridge::ShowRewardedVideo([&] { ran += 'A'; });
    VexoBridge::ShowInterstitialRewardedVideo([&] { ran += 'B'; });
    EXPECT_EQ(h.log().Count(LogLevel::Info, "rewarded video requested"), 2);
    // Asking for a video pays nothing; only the reward callbacks do.
    EXPECT_EQ(ran, "");
    VexoBridge::CallBackRewarded();
    VexoBridge::CallBackRewarded();  // not cleared by a reward
    VexoBridge::CallBackIRewarded();
    EXPECT_EQ(ran, "BBB");
}

TEST_F(BridgeTest, ARewardRequestWithoutAdapterStillStoresItsCallback) {
    int ran = 0;
    // The callback is stored before or regardless of the search for an adapter, so a reward that
    // arrives later pays the newest request.
    VexoBridge::ShowRewardedVideo([&] { ++ran; });
    VexoBridge::CallBackRewarded();
    EXPECT_EQ(ran, 1);
    VexoBridge::callBack = nullptr;
    VexoBridge::CallBackRewarded();  // nothing stored: nothing runs, nothing breaks
    EXPECT_EQ(ran, 1);
}

TEST_F(BridgeTest, ForwardsDoNothingWhileTheirTargetIsAbsent) {
    VexoBridge::ShowBanner();
    VexoBridge::HideBanner();
    VexoBridge::ToastMessage("hi");
    VexoBridge::ShowMoreGames();
    VexoBridge::ShowExitAds();
    VexoBridge::HideExitAds();
    VexoBridge::ShowBigAd();
    EXPECT_FALSE(VexoBridge::IsBigAdVisible());
    // An absent target means silence: not even a warning is logged.
    EXPECT_TRUE(h.log().Lines().empty());

    AddAdapter();
    VexoUI* ui = AddUi();
    VexoBridge::ShowBanner();
    VexoBridge::HideBanner();
    VexoBridge::ToastMessage("hi");
    EXPECT_TRUE(ui->objToastMsg->activeSelf());
    EXPECT_EQ(ui->textToastMsg->text, "hi");
    // Drops addresses opened so far, so the comparison below sees the one from ShowMoreGames
    // alone.
    Recorder().Clear();
    VexoBridge::ShowMoreGames();  // no pictures: the maker's store page instead
    EXPECT_EQ(Recorder().opened(), std::vector<std::string>{VexoGames::urlPlayStoreAccount});
    VexoBridge::ShowExitAds();
    // Set by hand to stand for a banner that was up when the overlay opened. Closing uses the flag
    // up and asks for the banner again.
    ui->loadBannerOnClose = true;
    VexoBridge::HideExitAds();  // closing shows a banner that was showing
    EXPECT_FALSE(ui->loadBannerOnClose);
    for (const char* text : {"banner requested", "banner removed", "Screen Orientation Portrait", "Exit pic not loaded"})
        EXPECT_TRUE(h.log().Contains(LogLevel::Info, text)) << text;
    // One request from ShowBanner and one from closing the exit overlay.
    EXPECT_EQ(h.log().Count(LogLevel::Info, "banner requested"), 2);
    // Asking is not showing: two requests were made and the banner still does not count as
    // visible.
    EXPECT_FALSE(VexoBridge::IsBannerVisible());
    EXPECT_FALSE(VexoBridge::IsOpenAdAvailable());
    EXPECT_FALSE(VexoBridge::IsAdsDisable());
}

TEST_F(BridgeTest, SettingsNotificationsSetTheDelayOnlyWhileEnabled) {
    VexoSettings::basicSettings->delayInAds = 40;
    // The delay is read from the settings record, not from the text, so an error message applies
    // it just the same.
    VexoSettings::GameSettingsFetchNotifies.Raise("Error: could not reach the service");  // a failure counts too
    EXPECT_FLOAT_EQ(VexoBridge::delayInAds, 40.0f);

    services->GetComponent<VexoBridge>()->SetEnabled(false);
    VexoSettings::basicSettings->delayInAds = 7;
    VexoSettings::GameSettingsFetchNotifies.Raise("ok");
    EXPECT_FLOAT_EQ(VexoBridge::delayInAds, 40.0f);

    // Listening again, so if the delay stays at 40 below, the cause is the absent record and not a
    // lost subscription.
    services->GetComponent<VexoBridge>()->SetEnabled(true);
    VexoSettings::basicSettings.reset();  // no settings record: the delay stays
    VexoSettings::GameSettingsFetchNotifies.Raise("ok");
    EXPECT_FLOAT_EQ(VexoBridge::delayInAds, 40.0f);
    // SetUp assigns through this pointer, so the next test needs a record here.
    VexoSettings::basicSettings = std::make_shared<VexoBasicGameSettingsData>();
}

TEST_F(BridgeTest, LinksOpenTheStorePageAndTheChannel) {
    auto& opener = dynamic_cast<RecordingUrlOpener&>(Application::urlOpener());
    opener.Clear();
    VexoBridge::Rate();
    JAllCalls::OnRate();
    VexoBridge::ButtonYouTubeSubscribe();
    // Stops the test before the indexing below if an address is missing.
    ASSERT_EQ(opener.opened().size(), 3u);
    const std::string& store = opener.opened()[0];
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(store.rfind("https://", 0), 0u);
    EXPECT_NE(store.find("/store/apps/details?id=" + Application::identifier()), std::string::npos);
    EXPECT_EQ(opener.opened()[1], store);
    const std::string& channel = opener.opened()[2];
    EXPECT_EQ(channel.rfind("https://", 0), 0u);
    EXPECT_NE(channel.find("/channel/"), std::string::npos);
    EXPECT_TRUE(channel.ends_with("?sub_confirmation=1"));
    EXPECT_NE(VexoBridge::urlAppStore.find("/in/app/"), std::string::npos);
}

TEST_F(BridgeTest, TextureBecomesAnRgbaCopyWithACentredSprite) {
    // Size, format and mipmaps are all chosen so that a returned source, a swapped axis or a
    // copied setting would show.
    auto src = std::make_shared<Texture2D>(3, 2, TextureFormat::RGB24, true, "pic");
    // The last pixel of a 3 by 2 picture; it lands elsewhere if rows or columns are mixed up.
    src->SetPixel32(2, 1, Color32{10, 20, 30, 255});
    auto sprite = VexoBridge::ConvertTextureToSprite(src);
    ASSERT_NE(sprite, nullptr);
    // The sprite must own a different texture, so changing one leaves the other alone.
    ASSERT_NE(sprite->texture, src);
    EXPECT_EQ(sprite->texture->format(), TextureFormat::RGBA32);
    EXPECT_FALSE(sprite->texture->hasMipMaps());
    EXPECT_EQ(sprite->texture->GetPixels32(), src->GetPixels32());
    EXPECT_EQ(sprite->rect, (Rect{0, 0, 3, 2}));
    // The pivot is a fraction of the rectangle, so 0.5 on both axes is its middle.
    EXPECT_EQ(sprite->pivot, (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(VexoBridge::ConvertTextureToSprite(nullptr), nullptr);
}

TEST_F(BridgeTest, PlatformCallsForwardOrAnswerNothing) {
    AddAdapter();
    AddUi();
    EXPECT_EQ(JAllCalls::GetAge(), 22);
    JAllCalls::SetAge(31);
    EXPECT_EQ(JAllCalls::GetAge(), 31);

    VexoBridge::delayInAds = 30;
    JAllCalls::ShowLoadingAds();
    // The first call passed as the first request; this one comes at the same clock time and is
    // held, so the count stays at 1.
    JAllCalls::ShowDirectAds();  // paced as well
    EXPECT_EQ(Interstitials(), 1);
    JAllCalls::ShowBanner();
    JAllCalls::HideBanner();
    JAllCalls::ShowMoreGames();
    // The calls above are static and needed no component. ToastMessage is called on an instance,
    // so one is added now.
    auto* calls = services->AddComponent<JAllCalls>();
    EXPECT_EQ(JAllCalls::instance, calls);
    calls->ToastMessage("saved");
    for (const char* text : {"banner requested", "banner removed", "Screen Orientation Portrait"})
        EXPECT_TRUE(h.log().Contains(LogLevel::Info, text)) << text;
    EXPECT_EQ(VexoUI::instance->textToastMsg->text, "saved");

    EXPECT_FALSE(JAllCalls::IsConnectedWithGoogle());
    EXPECT_EQ(JAllCalls::GetFbProfileImage(), nullptr);
    JAllCalls::OnWhatsAppShare();  // no share component in this scene
}

// The component moves its object to the persistent scene, so loading scene B, which has no
// objects, does not remove it.
TEST(JClikManagarTest, SurvivesSceneLoads) {
    Harness h;
    ASSERT_TRUE(h.LoadSceneText(R"({"name": "A", "objects": [
        {"id": 1, "name": "Hooks", "components": [{"type": "JClikManagar"}]}]})", "a.json"));
    h.Step();
    ASSERT_TRUE(h.LoadSceneText(R"({"name": "B", "objects": []})", "b.json"));
    h.Step();
    EXPECT_EQ(h.world().activeScene().name, "B");
    ASSERT_EQ(h.world().persistentScene().AllObjects().size(), 1u);
    EXPECT_NE(h.world().persistentScene().AllObjects()[0]->GetComponent<JClikManagar>(), nullptr);
    // The static pointer stays null even though a component is alive, so code must not rely on it
    // to find one.
    EXPECT_EQ(JClikManagar::instance, nullptr);
    // Nothing to compare: the calls only have to return, without an instance and with empty event
    // data.
    JClikManagar::LevelStart(1, "Level 1");
    JClikManagar::LevelUpEvent(2, {});
}

}  // namespace
