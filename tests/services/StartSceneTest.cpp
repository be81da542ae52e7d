/*
 * Loads the shipped start scene and follows it through splash, consent page, loading bar and big
 * ad to the level scene, then tests the overlays its services draw. Time is game time, advanced by
 * stepping the harness, while web fetches run in real time, so tests that fill in-house records
 * first wait for the fetches to fail. The services outlive scene loads, so objects are looked up
 * in the persistent scene as well as the active one. A second fixture builds on the first and
 * holds the start scene at the consent step while overlays are opened and closed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "LoopbackServer.h"
#include "game/Autopilot.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/app/Application.h"
#include "platform/app/RecordingUrlOpener.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Transform.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/net/WebRequest.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/PrivacyTermsOfUseUI.h"
#include "services/VexoBridge.h"
#include "services/VexoGames.h"
#include "services/VexoInHouseAds.h"
#include "services/VexoMediation.h"
#include "services/VexoResAdjustor.h"
#include "services/VexoSettings.h"
#include "services/VexoUI.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;
using lip::test::LoopbackServer;

namespace {

// The tests care only whether a sprite is present and which one it is, so a tiny texture will do.
// Each call makes a new sprite, which lets pointer comparison tell entries apart.
std::shared_ptr<Sprite> Picture() { return VexoBridge::ConvertTextureToSprite(std::make_shared<Texture2D>(4, 4)); }

// Builds one in-house record; without a picture its sprite stays null, as if the image had not
// loaded.
std::shared_ptr<InHouseAdsData> Entry(const std::string& id, bool withPicture) {
    auto e = std::make_shared<InHouseAdsData>();
    e->appId = id;
    if (withPicture) e->sprite = Picture();
    return e;
}

// The shipped start scene, its services pointed at a port where nothing listens so every fetch fails at once.
class StartSceneTest : public ::testing::Test {
protected:
    // Held by pointer so that TearDown can end it early and a test can replace it with a new one.
    std::unique_ptr<Harness> h;

    void SetUp() override {
        VexoBridge::ResetStatics();
        VexoGames::ResetStatics();
        *VexoSettings::basicSettings = {};
        Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
        // Set before any scene loads, because the services that come with the start scene fetch
        // from this address.
        ServiceAddresses::SetSettingsBase("http://127.0.0.1:" + std::to_string(lip::test::ClosedPort()) + "/vexo/mobile/db/");
        h = std::make_unique<Harness>();
        Recorder().Clear();
    }
    void TearDown() override {
        h.reset();
        ServiceAddresses::SetSettingsBase("");
        // Several tests change the screen size, which is shared by the whole process.
        Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
        VexoBridge::ResetStatics();
        VexoGames::ResetStatics();
        *VexoSettings::basicSettings = {};
        // The quit request also outlives the harness, so one test's click on Quit would otherwise
        // show up in the next.
        Application::ResetQuit();
    }
    static RecordingUrlOpener& Recorder() { return dynamic_cast<RecordingUrlOpener&>(Application::urlOpener()); }

    // Until the fetches against the closed port have failed: their notification resets the in-house records.
    void SettleFetches() {
        // Game steps alone could outrun the fetch, so each one also sleeps a millisecond of real
        // time. The limit of 2000 passes gives a fetch at least two seconds. Call this before
        // filling in-house records: the failure notification would wipe them.
        for (int i = 0; i < 2000 && !h->log().Contains("Response:"); ++i) {
            h->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        h->Step(2);
    }
    // Stores the consent flag before the scene loads, since the scene decides by it whether to
    // ask. The assertions return only from this helper, so after a failure here the calling test
    // still runs on.
    void LoadStart(bool accepted) {
        h->store().SetInt(GameKeys::IsLoaded, accepted ? 1 : 0);
        ASSERT_TRUE(h->engine().LoadSceneNow("Start"));
        h->Step();
        ASSERT_NE(VexoUI::instance, nullptr);
        ASSERT_NE(VexoInHouseAds::instance, nullptr);
    }
    // Joins the roots of the active scene with those kept across loads, in that order, so the
    // active scene wins where names are equal.
    static std::vector<GameObject*> Roots(World& w) {
        std::vector<GameObject*> out = w.activeScene().rootObjects();
        const auto& kept = w.persistentScene().rootObjects();
        out.insert(out.end(), kept.begin(), kept.end());
        return out;
    }
    // Accepts a bare root name or a path below a root: "Services/ServicesCanvas/BigAdPortrait" is
    // looked up as "ServicesCanvas/BigAdPortrait" under "Services". Inactive children are found as
    // well. If a matching root lacks the path, the search goes on to the next root.
    GameObject* Find(const std::string& path) {
        for (GameObject* root : Roots(h->world())) {
            if (path == root->name) return root;
            std::string head = root->name + "/";
            if (path.rfind(head, 0) == 0)
                if (Transform* t = root->transform()->Find(path.substr(head.size()))) return t->gameObject();
        }
        return nullptr;
    }
    // Calls the button directly rather than through the pointer, so nothing drawn over the button
    // matters.
    void Click(const std::string& path) {
        GameObject* go = Find(path);
        ASSERT_NE(go, nullptr) << path;
        go->GetComponent<Button>()->Click();
    }
    // A missing object counts as inactive; use Find where the object's existence is the point.
    bool Active(const std::string& path) {
        GameObject* go = Find(path);
        return go && go->activeInHierarchy();
    }
    std::string Scene() { return h->world().activeScene().name; }
    // Game time since this harness began. It moves only when the harness steps, not during
    // real-time sleeps.
    double Now() { return h->engine().clock().time(); }
    // Steps until the scene changes or the time runs out; the game time it took.
    double StepUntilGame(double limit) {
        // If the scene never changes, the result is about the limit, so callers check the scene's
        // name as well.
        double start = Now();
        while (Scene() != "Game" && Now() - start < limit) h->Step();
        return Now() - start;
    }
};

TEST_F(StartSceneTest, FirstStartAsksForConsentAndLoadsNothingUntilAccepted) {
    LoadStart(false);
    EXPECT_TRUE(Active("Canvas/SplashScreen"));
    // The splash lasts 2 s. One frame passed in LoadStart, so these two waits look at about 1.92 s
    // and 2.12 s, on either side of its end.
    h->StepSeconds(1.9);
    EXPECT_TRUE(Active("Canvas/SplashScreen"));
    h->StepSeconds(0.2);
    EXPECT_FALSE(Active("Canvas/SplashScreen"));
    EXPECT_TRUE(Active("Canvas/ConsentPage/Card/ButtonAccept"));
    EXPECT_FALSE(Active("Canvas/LoadingPage"));
    // The whole loading sequence takes less than 6 s, so 15 s without a scene change shows that it
    // is waiting for the player and not for a timer.
    h->StepSeconds(15);
    EXPECT_EQ(Scene(), "Start");
    EXPECT_FALSE(Active("Canvas/LoadingPage"));
    EXPECT_EQ(h->store().GetInt(GameKeys::IsLoaded), 0);

    // The links open the site's pages; the addresses come from the table of sites.
    Click("Canvas/ConsentPage/Card/ButtonPrivacyPolicy");
    Click("Canvas/ConsentPage/Card/ButtonTermsOfUse");
    ASSERT_EQ(Recorder().opened().size(), 2u);
    EXPECT_EQ(Recorder().opened()[0], VexoGames::privacyPolicyUrl);
    EXPECT_EQ(Recorder().opened()[1], VexoGames::termsOfUseUrl);
    // Comparing the opened addresses with the statics would also pass if both were empty; this
    // check rules that out.
    EXPECT_TRUE(VexoGames::privacyPolicyUrl.ends_with("/privacy-policy.html"));

    Click("Canvas/ConsentPage/Card/ButtonAccept");
    // Consent is stored within the click, before loading ends, so a player who leaves during the
    // bar is not asked again.
    EXPECT_EQ(h->store().GetInt(GameKeys::IsLoaded), 1);
    EXPECT_TRUE(Active("Canvas/LoadingPage"));
    // The bar gains at most one percent a frame, so half a second, about 30 frames, brings it to
    // roughly 0.3.
    h->StepSeconds(0.5);
    auto* bar = Find("Canvas/LoadingPage/BarBack/Bar")->GetComponent<Image>();
    float fill = bar->fillAmount();
    EXPECT_GT(fill, 0.2f);
    Click("Canvas/ConsentPage/Card/ButtonAccept");  // a second press does not start the bar again
    h->Step();
    // A restarted bar would fall back to nearly zero, so a fill that has not dropped shows that
    // the first run continues.
    EXPECT_GE(bar->fillAmount(), fill);
    // The one sequence ends in the level scene.
    EXPECT_LT(StepUntilGame(10), 6.0);
    EXPECT_EQ(Scene(), "Game");
}

TEST_F(StartSceneTest, ClosingTheConsentPageQuitsAndStoresNothing) {
    LoadStart(false);
    h->StepSeconds(2.1);
    Click("Canvas/ConsentPage/Card/ButtonClose");
    EXPECT_TRUE(Application::quitRequested());
    // LoadStart has already stored a 0, so the key may exist; what must not be there is a 1.
    EXPECT_FALSE(h->store().HasKey(GameKeys::IsLoaded) && h->store().GetInt(GameKeys::IsLoaded) == 1);
}

TEST_F(StartSceneTest, AfterAcceptingOnceTheBarRunsWithoutInputAndLoadsTheGame) {
    LoadStart(true);
    // The loading page is still hidden here; the lookup finds its parts all the same.
    auto* bar = Find("Canvas/LoadingPage/BarBack/Bar")->GetComponent<Image>();
    std::vector<Text*> labels = {Find("Canvas/LoadingPage/Percent")->GetComponent<Text>(),
                                 Find("Canvas/LoadingPage/BarBack/PercentOnBar")->GetComponent<Text>()};
    while (!Active("Canvas/LoadingPage") && Now() < 3) h->Step();
    // The clock began with this harness, so its time is the length of the splash; 0.05 s allows
    // three frames either way.
    EXPECT_NEAR(Now(), 2.0, 0.05);
    std::vector<std::string> seen;
    float lastFill = -1;
    while (Active("Canvas/LoadingPage") && Scene() == "Start" && Now() < 20) {
        EXPECT_EQ(labels[0]->text, labels[1]->text);
        // A label is added only when it changes, so the many frames spent at 100% give one entry.
        // The values 0 to 100 make 101 entries, and an entry's index is its percentage, as the
        // check at 37 uses.
        if (seen.empty() || seen.back() != labels[0]->text) seen.push_back(labels[0]->text);
        EXPECT_GE(bar->fillAmount(), lastFill);
        lastFill = bar->fillAmount();
        h->Step();
        // The bar and labels belong to the start scene, so they must not be read once the level
        // scene has replaced it.
        if (Scene() != "Start") break;
    }
    ASSERT_EQ(seen.size(), 101u);
    EXPECT_EQ(seen.front(), "0%");
    EXPECT_EQ(seen[37], "37%");
    EXPECT_EQ(seen.back(), "100%");
    EXPECT_EQ(lastFill, 1.0f);
    EXPECT_EQ(Scene(), "Game");
    // Splash 2 s, 101 bar steps of at least a frame each, 2 s at full, the big ad check, 1 s.
    EXPECT_GT(Now(), 2 + 101 * 0.01 + 2 + 1);
    // The two limits come to 6.01 s and about 6.88 s. The upper one counts each bar step as a full
    // frame at 60 a second and adds 0.2 s of slack.
    EXPECT_LT(Now(), 2 + 101 / 60.0 + 2 + 1 + 0.2);
    EXPECT_TRUE(h->log().Contains(LogLevel::Info, "Big Add Not loaded at Portrait"));
}

TEST_F(StartSceneTest, ABigAdLeftOpenHoldsTheLoadingPageUntilItIsClosed) {
    LoadStart(true);
    // Without this wait the failed fetch would reset the record after the test had filled it, and
    // the ad would not open.
    SettleFetches();
    // Waiting for the fetches spends game time too. The loading sequence is already running, and
    // the picture must be there before its big ad check, which comes after the 2 s splash, the bar
    // and 2 s at full.
    ASSERT_LT(Now(), 1.5) << "the fetch took too long for this test";
    VexoInHouseAds::instance->bigAdDataPortrait->appId = "com.maker.big";
    VexoInHouseAds::instance->bigAdDataPortrait->sprite = Picture();
    while (!VexoBridge::IsBigAdVisible() && Now() < 10) h->Step();
    ASSERT_TRUE(VexoBridge::IsBigAdVisible());
    EXPECT_TRUE(Active("Services/ServicesCanvas/BigAdPortrait"));
    EXPECT_FALSE(Active("Services/ServicesCanvas/BigAdLandscape"));
    // With no ad open just 1 s would remain, so after 12 s only the open ad can be holding the
    // page.
    h->StepSeconds(12);
    EXPECT_EQ(Scene(), "Start");
    EXPECT_TRUE(Active("Canvas/LoadingPage"));

    // Its picture and install button open the advertised game's store page.
    Click("Services/ServicesCanvas/BigAdPortrait/IconMask/Icon");
    Click("Services/ServicesCanvas/BigAdPortrait/Download");
    // Two equal addresses, one from the picture and one from the install button.
    EXPECT_EQ(Recorder().opened(),
              std::vector<std::string>(2, VexoBridge::urlPlayStore + "com.maker.big"));

    Click("Services/ServicesCanvas/BigAdPortrait/ButtonClose");
    EXPECT_FALSE(VexoBridge::IsBigAdVisible());
    double waited = StepUntilGame(5);
    EXPECT_EQ(Scene(), "Game");
    EXPECT_GE(waited, 1.0);
    // Closing the ad lets the final one-second wait begin; the upper limit of 1.06 s adds 0.01 s
    // and three frames to it.
    EXPECT_LE(waited, 1.0 + 0.01 + 3 / 60.0);
}

// Autoplay gets from a first start to the level scene by itself: it accepts the consent page and closes the big ad.
TEST_F(StartSceneTest, TheAutopilotAcceptsTheConsentAndClosesTheBigAd) {
    LoadStart(false);
    SettleFetches();
    // Only the picture is set, because the ad opens by its picture and needs no app id for that.
    VexoInHouseAds::instance->bigAdDataPortrait->sprite = Picture();
    Autopilot pilot;
    // The hook lets the autopilot feed its input ahead of each frame. It refers to a local object,
    // so it is cleared before the test returns.
    h->engine().beforeInput = [&](int64_t frame) { pilot.Apply(frame, h->input()); };
    bool sawBigAd = false;
    while (Scene() != "Game" && Now() < 30) {
        h->Step();
        // Keeps the sighting once made, since the autopilot closes the ad again and a look at the
        // end would miss it.
        sawBigAd = sawBigAd || VexoBridge::IsBigAdVisible();
    }
    EXPECT_EQ(Scene(), "Game");
    EXPECT_TRUE(sawBigAd);
    EXPECT_EQ(h->store().GetInt(GameKeys::IsLoaded), 1);
    h->engine().beforeInput = nullptr;
}

// Entries whose range holds the aspect ratio, bounds included, place their object; a later match wins.
TEST_F(StartSceneTest, AspectEntriesMatchTheirBoundsInclusively) {
    // 0.6 ends the first range and begins the second, so both match and the second's y of 2
    // remains. 0.49 and 0.81 lie outside both and leave the target at its starting -5.
    struct Case { float aspect; float y; } cases[] = {
        {0.5f, 1}, {0.55f, 1}, {0.6f, 2}, {0.8f, 2}, {0.49f, -5}, {0.81f, -5},
    };
    for (const auto& c : cases) {
        Harness local;
        GameObject* camObj = local.Create("Camera");
        auto* cam = camObj->AddComponent<Camera>();
        cam->SetAspect(c.aspect);
        GameObject* target = local.Create("Target");
        target->transform()->SetLocalPosition({0, -5, 0});
        GameObject* layout = local.Create("Layout");
        // The object stays inactive while its camera and list are filled in, so the component does
        // not run on empty fields. Switching it on afterwards starts it.
        layout->SetActive(false);
        auto* adj = layout->AddComponent<VexoResAdjustor>();
        adj->cam = cam;
        adj->listOfAspectData = {{{0.5f, 0.6f}, target, {0, 1, 0}}, {{0.6f, 0.8f}, target, {0, 2, 0}}};
        layout->SetActive(true);
        local.Step();
        EXPECT_EQ(target->transform()->localPosition().y, c.y) << c.aspect;
    }
}

TEST_F(StartSceneTest, TheShippedLayoutFollowsPhoneAndTabletShapes) {
    // The width-to-height ratios are 0.5625, about 0.46 and 0.75: a common phone, a tall phone and
    // a tablet.
    struct Case { int w, h; float y; } cases[] = {{540, 960, 420}, {1080, 2340, 520}, {768, 1024, 330}};
    for (const auto& c : cases) {
        // The layout is chosen when the scene starts, so the size is set before the scene loads,
        // and each shape gets a harness of its own.
        Screen::SetSize(c.w, c.h);
        Harness local;
        ASSERT_TRUE(local.engine().LoadSceneNow("Start"));
        local.Step();
        // The loading page is not open after one frame, yet its logo must already be in place for
        // when it appears.
        for (const char* path : {"SplashScreen/Logo", "LoadingPage/Logo"}) {
            Transform* logo = nullptr;
            for (GameObject* root : Roots(local.world()))
                if (root->name == "Canvas") logo = root->transform()->Find(path);
            ASSERT_NE(logo, nullptr);
            EXPECT_EQ(logo->localPosition().y, c.y) << c.w << "x" << c.h << " " << path;
        }
    }
}

// Levels reload the level scene; the services that came with the start scene stay, so the settings are fetched
// once and the ad network is started once for the whole process.
TEST_F(StartSceneTest, ThreeLevelsFetchTheSettingsOnceAndStartTheAdNetworkOnce) {
    LoopbackServer server;
    // The handler runs on a server thread while the test reads the counters, so both sides take
    // this lock.
    std::mutex mutex;
    int settingsPosts = 0, gamesPosts = 0;
    // Counts requests by the end of their path and answers every one with plain "Not Found" text.
    // The test needs the number of requests, not usable settings.
    server.server().Post(R"(/vexo/mobile/db/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        if (req.path.ends_with("getgamesettings.php")) ++settingsPosts;
        if (req.path.ends_with("getmoregames.php")) ++gamesPosts;
        res.set_content("Not Found", "text/html");
    });
    server.Start();
    ServiceAddresses::SetSettingsBase(server.Url("/vexo/mobile/db/"));
    // This harness replaces the one from SetUp, so that everything started from here on uses the
    // server's address. The assignment destroys the old harness only after the new one has been
    // built.
    h = std::make_unique<Harness>();
    LoadStart(true);
    // Remembered from the start scene, to compare with the instances present after three reloads.
    VexoUI* ui = VexoUI::instance;
    VexoMediation* mediation = VexoMediation::instance;
    ASSERT_NE(mediation, nullptr);
    StepUntilGame(15);
    ASSERT_EQ(Scene(), "Game");
    for (int level = 0; level < 3; ++level) {
        // The reference turns false when its object is destroyed, which a raw pointer could not
        // show. That proves the level scene was really replaced and that the counts below mean
        // something.
        Ref<GameManager> before(GameManager::instance);
        ASSERT_TRUE(before);
        SceneManager::LoadScene("Game");  // what the end of a level does
        h->Step(30);
        EXPECT_FALSE(before) << "the level scene was not loaded again";
        ASSERT_NE(GameManager::instance, nullptr);
        // A real-time pause lets any second fetch reach the server before it is counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        h->Step(3);
    }
    EXPECT_EQ(VexoUI::instance, ui);
    EXPECT_EQ(VexoMediation::instance, mediation);
    ASSERT_NE(VexoInHouseAds::instance, nullptr);
    // The pictures come from the same host as the settings.
    EXPECT_EQ(VexoInHouseAds::instance->imglink, server.Url("/mobilegames/datagames/imgads/"));
    // The server is still running at this point, so the counters are read under the lock.
    std::lock_guard lock(mutex);
    EXPECT_EQ(settingsPosts, 1);
    EXPECT_EQ(gamesPosts, 1);
    // The network records its calls as text, so starts are counted by the "Init:" prefix, whatever
    // key follows it.
    auto* network = h->engine().service<SimulatedAdNetwork>();
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(std::count_if(network->calls().begin(), network->calls().end(),
                            [](const std::string& c) { return c.rfind("Init:", 0) == 0; }),
              1);
}

// ---- the services overlays of the shipped scene ----

class ServicesUiTest : public StartSceneTest {
protected:
    // Plain pointers are enough, as the services persist across scene loads and live as long as
    // the harness.
    VexoUI* ui = nullptr;
    VexoInHouseAds* ads = nullptr;

    void SetUp() override {
        StartSceneTest::SetUp();
        // Without consent the start scene waits, so no loading bar or scene change interferes with
        // the overlays under test.
        LoadStart(false);
        ui = VexoUI::instance;
        ads = VexoInHouseAds::instance;
        // The tests below write their own in-house records, which a late failure notification
        // would reset.
        SettleFetches();
    }
    // Portrait and landscape have separate panels, each with its own slots; this copies one list
    // as plain pointers for the checks.
    std::vector<GameObject*> Slots(bool portrait) {
        std::vector<GameObject*> out;
        for (auto& r : portrait ? ui->listOfMoreGamesRectP : ui->listOfMoreGamesRectL) out.push_back(r.Get());
        return out;
    }
    // Every slot is expected to hold its picture at this path; a slot without it would make the
    // lookup return null.
    Image* IconOf(GameObject* slot) { return slot->transform()->Find("IconMask/Icon")->gameObject()->GetComponent<Image>(); }
    // Banner calls are observed through the log lines they leave. The totals also include earlier
    // activity, so tests compare them before and after a step.
    int BannerRemovals() { return h->log().Count(LogLevel::Info, "VexoMediation: banner removed"); }
    int BannerRequests() { return h->log().Count(LogLevel::Info, "VexoMediation: banner requested"); }
};

TEST_F(ServicesUiTest, MoreGamesBindsOneSlotPerEntryAndSwitchesTheRestOff) {
    ads->moregamesAdData = {Entry("com.a", true), Entry("com.b", false), Entry("com.c", true)};
    auto slots = Slots(true);
    // Three entries need at least one slot beyond them, or the switching off could not be seen;
    // six leaves three.
    ASSERT_GE(slots.size(), 6u);
    VexoBridge::ShowMoreGames();
    EXPECT_TRUE(ui->rectMoreGamesP->gameObject()->activeSelf());
    EXPECT_FALSE(ui->rectMoreGamesL->gameObject()->activeSelf());
    EXPECT_TRUE(h->log().Contains(LogLevel::Info, "Screen Orientation Portrait"));
    for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i]->activeSelf(), i < 3) << i;
    EXPECT_EQ(IconOf(slots[0])->sprite, ads->moregamesAdData[0]->sprite);
    EXPECT_EQ(IconOf(slots[1])->sprite, nullptr);  // an entry without a picture still fills its slot

    // Binding again replaces the listeners: one click, one store page, of the new entry.
    ads->moregamesAdData[0] = Entry("com.z", true);
    // The panel is still open from the first call, so this also shows that opening it again binds
    // the new data.
    VexoBridge::ShowMoreGames();
    Recorder().Clear();
    IconOf(slots[0])->gameObject()->GetComponent<Button>()->Click();
    slots[0]->transform()->Find("Download")->gameObject()->GetComponent<Button>()->Click();
    EXPECT_EQ(Recorder().opened(), std::vector<std::string>(2, VexoBridge::urlPlayStore + "com.z"));

    Click("Services/ServicesCanvas/MoreGamesPortrait/Panel/ButtonClose");
    EXPECT_FALSE(ui->rectMoreGamesP->gameObject()->activeSelf());
    EXPECT_FALSE(ui->rectMoreGamesL->gameObject()->activeSelf());
}

TEST_F(ServicesUiTest, MoreGamesWithoutAnyPictureOpensTheDeveloperPage) {
    // An empty list and a list whose entries all lack pictures lead to the same fallback; a single
    // picture, as in the test before, is enough to open the panel.
    for (auto entries : {std::vector<std::shared_ptr<InHouseAdsData>>{},
                         std::vector<std::shared_ptr<InHouseAdsData>>{Entry("com.a", false), Entry("com.b", false)}}) {
        ads->moregamesAdData = entries;
        Recorder().Clear();
        VexoBridge::ShowMoreGames();
        EXPECT_EQ(Recorder().opened(), std::vector<std::string>{VexoGames::urlPlayStoreAccount});
        EXPECT_FALSE(ui->rectMoreGamesP->gameObject()->activeSelf());
    }
    EXPECT_NE(VexoGames::urlPlayStoreAccount.find("/store/apps/dev?id="), std::string::npos);
}

TEST_F(ServicesUiTest, ASecondToastReplacesTheFirstAndRestartsItsTwoSeconds) {
    VexoBridge::ToastMessage("one");
    EXPECT_TRUE(ui->objToastMsg->activeSelf());
    h->StepSeconds(1.0);
    VexoBridge::ToastMessage("two");
    EXPECT_EQ(ui->textToastMsg->text, "two");
    // By now 2.9 s have passed since the first toast, past its 2 s, but only 1.9 s since the
    // second. A leftover first timer would have hidden the text at 2.0 s.
    h->StepSeconds(1.9);
    EXPECT_TRUE(ui->objToastMsg->activeSelf()) << "hidden by the first toast's timer";
    // This brings the second toast to 2.05 s, just past its own end.
    h->StepSeconds(0.15);
    EXPECT_FALSE(ui->objToastMsg->activeSelf());
    // The hide runs on game time: a stopped clock keeps the toast up.
    VexoBridge::ToastMessage("paused");
    h->engine().clock().SetTimeScale(0);
    // At 60 frames a second this would be 5 s, but at time scale zero none of it counts toward the
    // toast's 2 s.
    h->Step(300);
    EXPECT_TRUE(ui->objToastMsg->activeSelf());
    h->engine().clock().SetTimeScale(1);
    h->StepSeconds(2.1);
    EXPECT_FALSE(ui->objToastMsg->activeSelf());
}

TEST_F(ServicesUiTest, BigAdOpensOnlyWithThePictureOfTheScreensOrientation) {
    // The first two cases have only the other orientation's picture, which must not be used in its
    // place. A null log text marks the cases in which the ad opens.
    struct Case { bool portrait, landscapePic, portraitPic; const char* log; bool opens; } cases[] = {
        {true, true, false, "Big Add Not loaded at Portrait", false},
        {false, false, true, "Big Add Not loaded at Landscape", false},
        {true, false, true, nullptr, true},
        {false, true, false, nullptr, true},
    };
    for (const auto& c : cases) {
        Screen::SetSize(c.portrait ? 540 : 960, c.portrait ? 960 : 540);
        ads->bigAdData->sprite = c.landscapePic ? Picture() : nullptr;
        ads->bigAdDataPortrait->sprite = c.portraitPic ? Picture() : nullptr;
        // The log keeps growing through the test, so the message is checked as one more than
        // before.
        int before = c.log ? h->log().Count(LogLevel::Info, c.log) : 0;
        VexoBridge::ShowBigAd();
        if (c.log) {
            EXPECT_EQ(h->log().Count(LogLevel::Info, c.log), before + 1);
        }
        EXPECT_EQ(VexoBridge::IsBigAdVisible(), c.opens);
        EXPECT_EQ(ui->bigAdContentP.rect->gameObject()->activeSelf(), c.opens && c.portrait);
        EXPECT_EQ(ui->bigAdContentL.rect->gameObject()->activeSelf(), c.opens && !c.portrait);
        // Called in the cases that did not open as well, so each pass of the loop begins with no
        // ad showing.
        ui->ButtonCloseBigAd();
        EXPECT_FALSE(VexoBridge::IsBigAdVisible());
    }
}

TEST_F(ServicesUiTest, TheFirstOverlayInLandscapeBindsTheLandscapeSlotsForGood) {
    Screen::SetSize(960, 540);
    VexoBridge::ShowExitAds();  // no exit picture: it stays shut, but the slots are bound
    EXPECT_TRUE(h->log().Contains(LogLevel::Info, "Exit pic not loaded"));
    EXPECT_FALSE(ui->exitAdContentL.rect->gameObject()->activeSelf());
    // The first overlay call picks the slot list by the orientation of that moment, even when it
    // ends up showing nothing.
    ASSERT_EQ(ui->currentListRect.size(), ui->listOfMoreGamesRectL.size());
    EXPECT_EQ(ui->currentListRect[0].Get(), ui->listOfMoreGamesRectL[0].Get());

    Screen::SetSize(540, 960);
    ads->moregamesAdData = {Entry("com.a", true)};
    // The panel follows the present orientation, while the slots keep the list chosen earlier. So
    // the portrait panel opens, yet the picture of "com.a" goes to the first landscape slot and
    // the portrait one stays empty.
    VexoBridge::ShowMoreGames();
    EXPECT_TRUE(ui->rectMoreGamesP->gameObject()->activeSelf());  // the portrait panel, with unbound slots
    EXPECT_EQ(IconOf(Slots(true)[0])->sprite, nullptr);
    EXPECT_EQ(IconOf(Slots(false)[0])->sprite, ads->moregamesAdData[0]->sprite);
}

TEST_F(ServicesUiTest, ClosingAnOverlayLeavesTheBannerHidden) {
    ads->exitAdData->appId = "com.exit";
    ads->exitAdData->sprite = Picture();
    // Asked for first, so that opening the exit ad has a banner to remove.
    VexoBridge::ShowBanner();
    int requests = BannerRequests(), removals = BannerRemovals();
    VexoBridge::ShowExitAds();
    EXPECT_TRUE(ui->exitAdContentP.rect->gameObject()->activeSelf());
    EXPECT_EQ(BannerRemovals(), removals + 1);
    Click("Services/ServicesCanvas/ExitAdPortrait/Panel/ButtonClose");
    EXPECT_FALSE(ui->exitAdContentP.rect->gameObject()->activeSelf());
    // Closing the overlay makes no new banner request, so a caller that wants the banner back must
    // ask for it.
    EXPECT_EQ(BannerRequests(), requests) << "the banner came back";
}

// The desktop's back key: Escape on the home screen shows the exit ad, Escape again closes it, and its Quit
// button ends the app.
TEST_F(ServicesUiTest, EscapeOnTheHomeScreenShowsTheExitAdWithItsQuitButton) {
    ads->exitAdData->appId = "com.exit";
    ads->exitAdData->sprite = Picture();
    h->input().KeyDown(KeyCode::Escape);  // no level scene yet: nothing
    h->Step();
    h->input().KeyUp(KeyCode::Escape);
    EXPECT_FALSE(ui->IsExitAdVisible());

    SceneManager::LoadScene("Game");
    // The load takes effect in a later frame, so the game manager is looked for only after
    // stepping.
    h->Step(2);
    ASSERT_NE(GameManager::instance, nullptr);
    // The back key is tested on the home screen, that is, before play has begun.
    ASSERT_FALSE(GameManager::instance->gameStart);
    // Press and release each get a frame, so every call counts as one separate key press. From a
    // closed ad the first press opens it, the second closes it and the third opens it for the Quit
    // button.
    auto press = [&] {
        h->input().KeyDown(KeyCode::Escape);
        h->Step();
        h->input().KeyUp(KeyCode::Escape);
        h->Step();
    };
    press();
    EXPECT_TRUE(ui->IsExitAdVisible());
    press();
    EXPECT_FALSE(ui->IsExitAdVisible());
    press();
    ASSERT_TRUE(ui->IsExitAdVisible());
    // The level scene is active now, but the overlay is still found because its root is among the
    // persistent ones.
    Click("Services/ServicesCanvas/ExitAdPortrait/Panel/ButtonQuit");
    EXPECT_TRUE(Application::quitRequested());
}

}  // namespace
