/*
 * Drives scene components through a headless Harness, one frame per Step, and compares the state
 * they leave with values worked out by hand. Objects are either built in code, often kept inactive
 * until their fields are filled, or loaded from small JSON scenes; the tests that change scene by
 * name read it from a temporary asset folder. Time scale, screen, preferences, the analytics sink
 * and the singleton instances are reached through statics, so set-up and clean-up around a test
 * matter as much as its checks. Several tests call a method by its registered name, the way a
 * button in a scene file does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/BossEffect.h"
#include "game/CameraFollow.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/HandIcon.h"
#include "game/InGameUICode.h"
#include "game/PinToSafeArea.h"
#include "game/Set.h"
#include "game/SkyEffect.h"
#include "game/SoundManager.h"
#include "game/SplashScreen.h"
#include "game/SwitchButton.h"
#include "platform/app/Analytics.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SilentMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "runner/Player.h"
#include "services/VexoBridge.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// Compares axis by axis, so a failure shows which coordinate is off. The default tolerance suits
// positions; the angle checks pass 1e-3.
void ExpectNear(Vector3 got, Vector3 want, const std::string& what, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

// Walks the whole active scene and returns the first object with that name, or null. The retry
// test needs it for SettingPage, which is inactive after the reload, and to prove that Marker is
// gone.
GameObject* FindAnywhere(Harness& h, const std::string& name) {
    for (GameObject* go : h.world().activeScene().AllObjects())
        if (go->name == name) return go;
    return nullptr;
}

// An asset folder with a level scene to load by name, removed at the end of the test.
struct TempAssets {
    std::filesystem::path dir;
    // One scene, "Game", from the given text.
    explicit TempAssets(const std::string& gameScene) {
        // The process id keeps parallel test runs apart and the counter keeps several folders
        // within one run apart.
        static int n = 0;
        dir = std::filesystem::temp_directory_path() /
              ("lipstick-scenecomp-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "templates");
        // The temporary stream closes at the end of this statement, so the scene is fully on disk
        // before an engine reads it.
        std::ofstream(dir / "scenes" / "Game.json") << gameScene;
    }
    // The error_code overload reports a failed removal through ec instead of throwing, since an
    // exception leaving a destructor would end the whole test program.
    ~TempAssets() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Pass the result to a Harness declared after this object: locals are destroyed in reverse
    // order, so the engine goes away before its asset folder does.
    EngineOptions Options() const {
        EngineOptions o;
        o.assetDir = dir;
        return o;
    }
};

// ---- CameraFollow -------------------------------------------------------------------------------------------

class CameraFollowTest : public ::testing::Test {
protected:
    Harness h;
    GameObject* target = h.Create("Runner");
    CameraFollow* rig = nullptr;

    // The rig starts at height 5 and the follow points have y and z of 99, so an expected y of 5
    // in the tests proves that neither the target's height nor a follow point's y is copied.
    void SetUp() override {
        GameObject* go = h.Create("CameraRig");
        go->transform()->SetPosition({0, 5, -10});
        rig = go->AddComponent<CameraFollow>();
        rig->target = target;
        rig->followPointLeft = {-2, 99, 99};  // only x counts
        rig->followPointMiddle = {0, 99, 99};
        rig->followPointRight = {2, 99, 99};
        // The two lane limits: a target x below -1 selects the left point, above 1 the right
        // point, anything between them the middle.
        rig->targetX = {-1, 1};
    }
};

// The comparisons with the limits are strict: x = 1 still gives lane 0, while x = 1.001 gives lane
// 2.
TEST_F(CameraFollowTest, LaneThresholdsThemselvesBelongToTheMiddleLane) {
    struct Case { float x, lane; } cases[] = {{-1.0f, 0}, {1.0f, 0}, {0, 0}, {-1.001f, -2}, {1.001f, 2}, {-7, -2}};
    // The ease factor is 120/60 = 2 here, yet the rig is expected exactly on its goal, so the
    // factor has to be clamped to 1 rather than overshoot.
    rig->speed = 120;  // a whole step per frame
    for (const auto& c : cases) {
        target->transform()->SetPosition({c.x, 0, 20});
        h.Step();
        ExpectNear(rig->transform()->position(), {c.lane, 5, 20}, "target x " + std::to_string(c.x));
        EXPECT_EQ(rig->currentPos.x, c.lane);
    }
}

TEST_F(CameraFollowTest, EasesTowardTheLaneAndTurnsTowardItsGoal) {
    ASSERT_EQ(CameraFollow::instance, rig);
    rig->speed = 6;  // a tenth of the way per 1/60 s frame
    rig->lookRotationValue = {30, 0, 0};
    target->transform()->SetPosition({5, 0, 20});
    h.Step();
    // A target at x 5 selects the right point, x 2. A tenth of the way from 0 to 2 is 0.2, and a
    // tenth of the way from z -10 to 20 is -7.
    ExpectNear(rig->transform()->position(), {0.2f, 5, -7}, "after one frame");
    // Turning has its own rate, independent of speed: 30 degrees yields 1 in a frame, a thirtieth
    // of the way, where the position covered a tenth.
    ExpectNear(rig->transform()->localEulerAngles(), {1, 0, 0}, "angles after one frame", 1e-3f);

    // Bound from a button by name: non-zero faces backwards.
    CameraFollow::StaticType().FindMethod("HandleFollowPoint")->Call(rig, 1);
    EXPECT_TRUE(rig->reverse);
    // Starts the second measurement from a known pose; the degree already turned would otherwise
    // be mixed into the result.
    rig->transform()->SetLocalEulerAngles({0, 0, 0});
    h.Step();
    // A thirtieth of the half turn, 180/30 = 6. The x angle stays 0, so the 30 degrees in
    // lookRotationValue play no part in the reversed goal.
    ExpectNear(rig->transform()->localEulerAngles(), {0, 6, 0}, "reversed", 1e-3f);

    // The target jumps to another lane and 60 units onward while the flag is set; exact equality
    // after ten frames shows that not even a small ease gets through.
    rig->stopFollow = true;
    Vector3 held = rig->transform()->position();
    target->transform()->SetPosition({-5, 0, 80});
    h.Step(10);
    EXPECT_EQ(rig->transform()->position(), held);

    // The static instance must be cleared when the rig goes, or later code would reach a dead
    // object. The check comes after a Step, once the destruction has been carried out.
    Destroy(rig->gameObject());
    h.Step();
    EXPECT_EQ(CameraFollow::instance, nullptr);
}

// ---- Set and SkyEffect: the pieces that follow the character -------------------------------------------------

class TrackTest : public ::testing::Test {
protected:
    Harness h;
    RecordingAnalyticsSink analytics;
    GameManager* gm = nullptr;
    Player* player = nullptr;

    // The manager object stays inactive until levels and CurrentPlayer are filled in, so its
    // start-up code finds them set when SetActive(true) runs. The statics are reset and the
    // recording sink installed before that, because they outlive a single test.
    void SetUp() override {
        GameManager::rateCount = 0;
        VexoBridge::ResetStatics();
        Analytics::Use(&analytics);
        GameObject* go = h.Create("GameManager");
        go->SetActive(false);
        gm = go->AddComponent<GameManager>();
        gm->levels = {Ref<GameObject>(h.Create("Level0")), Ref<GameObject>(h.Create("Level1"))};
        // The character waits inactive until the tap, as in the level scene; only its position matters here.
        GameObject* p = h.Create("Player");
        p->SetActive(false);
        player = p->AddComponent<Player>();
        gm->CurrentPlayer = player;
        go->SetActive(true);
    }
    void TearDown() override {
        // Must happen here: the fixture's members are destroyed after TearDown, analytics before
        // the Harness, so an event sent while the world is torn down would otherwise reach a dead
        // sink.
        Analytics::Use(nullptr);
        VexoBridge::ResetStatics();
        GameManager::rateCount = 0;
    }

    // Builds a piece whose end point is a child, so its world z is z + endAt: a set at 40 with
    // endAt 10 ends at 50. Fill every field before the next Step, when the component first acts on
    // them.
    Set* MakeSet(const std::string& name, float z, float maxDistance, float endAt) {
        GameObject* go = h.Create(name);
        go->transform()->SetPosition({0, 0, z});
        auto* set = go->AddComponent<Set>();
        set->maxDistanceForPlayer = maxDistance;
        GameObject* end = h.Create("EndPoint", go);
        end->transform()->SetLocalPosition({0, 0, endAt});
        set->endPoint = end->transform();
        GameObject* start = h.Create("StartPoint", go);
        set->startPoint = start->transform();
        return set;
    }
};

// With the character at z 30 and a limit of 10, a set at 20 is exactly 10 behind and is moved,
// while one at 20.01 is 9.99 behind and stays. A moved set lands on the end point of the current
// set, 40 + 10 = 50, and becomes the current set itself, so the next one would be placed after it.
TEST_F(TrackTest, ASetExactlyTheMaxDistanceBehindIsMovedAheadThatFrame) {
    struct Case { float behindZ; bool recycled; } cases[] = {{20.0f, true}, {20.01f, false}, {-3, true}};
    for (const auto& c : cases) {
        player->transform()->SetPosition({0, 0, 30});
        Set* ahead = MakeSet("Ahead", 40, 10, 10);
        Set* behind = MakeSet("Behind", c.behindZ, 10, 10);
        gm->currentSet = ahead;
        h.Step();
        std::string what = "set at z " + std::to_string(c.behindZ);
        EXPECT_EQ(behind->transform()->position().z, c.recycled ? 50.0f : c.behindZ) << what;
        EXPECT_EQ(gm->currentSet.Get(), c.recycled ? behind : ahead) << what;
        EXPECT_EQ(ahead->transform()->position().z, 40.0f) << what;
        // Both sets go before the next case, which would otherwise have leftover pieces competing
        // for the place at the end of the track.
        Destroy(ahead->gameObject());
        Destroy(behind->gameObject());
        h.Step();
    }
}

TEST_F(TrackTest, SetsKeepTheirPlaceWhenTheLevelHasNoManagerOrNoCharacter) {
    Set* ahead = MakeSet("Ahead", 40, 10, 10);
    // The character stands at z 0, so this set is 100 behind with a limit of 10 and would be moved
    // if anything allowed it. First the character reference is empty, then the manager itself is
    // gone; the set has to cope with both.
    Set* behind = MakeSet("Behind", -100, 10, 10);
    gm->currentSet = ahead;
    gm->CurrentPlayer.Reset();
    h.Step();
    EXPECT_EQ(behind->transform()->position().z, -100.0f);
    Destroy(gm->gameObject());
    h.Step(2);
    ASSERT_EQ(GameManager::instance, nullptr);
    EXPECT_EQ(behind->transform()->position().z, -100.0f);
}

TEST_F(TrackTest, TheSkyTravelsWithTheCharacterAlongTheTrackOnly) {
    GameObject* sky = h.Create("Sky");
    sky->transform()->SetPosition({3, 40, -5});
    sky->AddComponent<SkyEffect>();
    // The character's x and y differ from the sky's, so copying more than z would show up in the
    // exact comparison below.
    player->transform()->SetPosition({-2, 1, 77});
    h.Step();
    EXPECT_EQ(sky->transform()->position(), (Vector3{3, 40, 77}));
    gm->CurrentPlayer.Reset();  // no character: the sky stays where it is
    player->transform()->SetPosition({0, 0, 100});
    h.Step();
    EXPECT_EQ(sky->transform()->position().z, 77.0f);
}

// ---- BossEffect ---------------------------------------------------------------------------------------------

TEST(BossEffectTest, SwitchesOffOnTheFrameItReachesFifteenUnitsWhateverItsSpeed) {
    for (float speed : {3.0f, 40.0f, 450.0f}) {
        Harness h;
        Random::InitState(7);
        GameObject* go = h.Create("Boss");
        go->transform()->SetPosition({0, 1, 10});
        auto* fx = go->AddComponent<BossEffect>();
        fx->forwardSpeed = speed;
        const Vector3 start = go->transform()->position();
        Vector3 last = start;
        int frames = 0;
        // The frame limit keeps a boss that never switches off from hanging the run; the ASSERT
        // after the loop then reports it.
        while (go->activeSelf() && frames < 10000) {
            last = go->transform()->position();
            h.Step();
            ++frames;
        }
        ASSERT_FALSE(go->activeSelf()) << "speed " << speed;
        EXPECT_GE(fx->randomX, -1.5f);
        EXPECT_LE(fx->randomX, 1.5f);
        // last is the position before the final Step. It must be short of the limit while the
        // position after that Step is at or past it, which pins the switch-off to the very frame
        // of crossing, not one later.
        EXPECT_LT(Vector3::Distance(last, start), BossEffect::kMaxTravel) << "speed " << speed;
        EXPECT_GE(Vector3::Distance(go->transform()->position(), start), BossEffect::kMaxTravel) << "speed " << speed;
        EXPECT_EQ(go->transform()->position().y, 1.0f);
        // The boss starts at x 0 and eases toward a drawn value within 1.5 either way, so it can't
        // end up outside that range.
        EXPECT_LE(std::abs(go->transform()->position().x), 1.5f);
    }
}

TEST(BossEffectTest, DriftsSidewaysTowardItsDrawnX) {
    Harness h;
    Random::InitState(3);
    GameObject* go = h.Create("Boss");
    auto* fx = go->AddComponent<BossEffect>();
    fx->forwardSpeed = 0;  // stands still along its axis, so only the drift moves it
    // The first frame lets the component draw its own randomX and record its start at the origin.
    // Setting randomX before this Step would be overwritten by the draw.
    h.Step();
    fx->randomX = 1.2f;
    go->transform()->SetPosition({0, 0, 0});
    h.Step();
    // One frame covers a thirtieth of the gap: 1.2/30 = 0.04.
    EXPECT_NEAR(go->transform()->position().x, 1.2f / 30.0f, 1e-5f);
    // With no sideways drift and no forward speed, the distance from the start is exactly the z
    // set by hand, so 14.99 must leave the boss active and 15 must switch it off.
    fx->randomX = 0;
    go->transform()->SetPosition({0, 0, 14.99f});
    h.Step();
    EXPECT_TRUE(go->activeSelf());
    go->transform()->SetPosition({0, 0, 15});
    h.Step();
    EXPECT_FALSE(go->activeSelf());
}

// ---- HandIcon -----------------------------------------------------------------------------------------------

const char* kHintScene = R"({"name": "Hint", "objects": [
  {"id": 1, "name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"id": 2, "name": "Hint", "components": [{"type": "RectTransform"}, {"type": "Animator"},
       {"type": "HandIcon", "rect": 3, "rectArrow": 4, "anim": 2}], "children": [
      {"id": 3, "name": "Hand", "components": [{"type": "RectTransform", "anchoredPosition": [0, -200]}]},
      {"id": 4, "name": "Arrow", "components": [{"type": "RectTransform"}]}]}]},
  {"id": 10, "name": "Mover", "components": [{"type": "BossEffect", "forwardSpeed": 3}]}]})";

TEST(HandIconTest, NothingMovesUntilTheFirstPressWhichTakesTheHintAway) {
    Harness h;
    ASSERT_TRUE(h.LoadSceneText(kHintScene));
    GameObject* hint = h.world().Find("Canvas/Hint");
    GameObject* mover = h.world().Find("Mover");
    ASSERT_NE(hint, nullptr);
    ASSERT_NE(mover, nullptr);
    auto* icon = hint->GetComponent<HandIcon>();
    ASSERT_NE(icon, nullptr);
    // The canvas sits at the screen's centre, so the hand's row is 200 canvas units below it.
    const float row = Screen::height() * 0.5f - 200.0f * icon->rect->canvas()->scaleFactor();

    h.Step();  // the hint's first frame was already under way at the old time scale
    const Vector3 moverAt = mover->transform()->position();
    // The mover belongs to an unrelated component, so its standing still shows that the hint stops
    // the time of the whole scene, not just its own animation.
    h.Step(30);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(mover->transform()->position(), moverAt);
    EXPECT_TRUE(hint->activeSelf());

    // The press is far from the hand's row on purpose: the hand has to take x 123 from the finger
    // and keep its own height.
    h.input().PointerDown(123, 700);
    h.Step();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_FALSE(icon->rectArrow->gameObject()->activeSelf());
    EXPECT_FALSE(icon->anim->enabled());
    Vector3 hand = icon->rect->transform()->position();
    EXPECT_NEAR(hand.x, 123.0f, 1e-3f);
    EXPECT_NEAR(hand.y, row, 1e-3f);  // the finger's height does not matter

    h.Step(30);
    // Thirty frames at speed 3 carry the mover about 1.5 units, so more than 1 proves that time
    // runs again.
    EXPECT_GT(Vector3::Distance(mover->transform()->position(), moverAt), 1.0f);
}

// ---- SplashScreen -------------------------------------------------------------------------------------------

TEST(SplashScreenTest, FillsByRandomStepsThenLoadsTheLevelScene) {
    TempAssets assets(R"({"name": "Game", "objects": [{"id": 1, "name": "LevelRoot"}]})");
    for (uint32_t seed : {1u, 99u}) {
        // A fresh Harness per seed starts the bar from 0 again; the asset folder is shared by both
        // passes.
        Harness h(assets.Options());
        Random::InitState(seed);
        ASSERT_TRUE(h.LoadSceneText(R"({"name": "Start", "objects": [
          {"id": 1, "name": "Bar", "components": [{"type": "Image", "fillAmount": 0}]},
          {"id": 2, "name": "Splash", "components": [{"type": "SplashScreen", "fillBar": 1}]}]})"));
        auto* bar = h.world().Find("Bar")->GetComponent<Image>();
        ASSERT_EQ(bar->fillAmount(), 0.0f);
        int frames = 0;
        float previous = 0;
        while (h.world().activeScene().name == "Start" && frames < 1000) {
            h.Step();
            ++frames;
            // Once the scene has changed, the bar belonged to the old one and its pointer must not
            // be read again.
            if (h.world().activeScene().name != "Start") break;
            const float step = bar->fillAmount() - previous;
            ASSERT_GE(step, 0.005f - 1e-6f) << "frame " << frames;
            ASSERT_LE(step, 0.02f + 1e-6f) << "frame " << frames;
            previous = bar->fillAmount();
        }
        EXPECT_EQ(h.world().activeScene().name, "Game") << "seed " << seed;
        EXPECT_NE(h.world().Find("LevelRoot"), nullptr);
        // The limits follow from the step sizes: 1/0.02 = 50 frames if each step is the largest,
        // 1/0.005 = 200 if each is the smallest.
        EXPECT_GE(frames, 50);
        EXPECT_LE(frames, 200);
    }
}

// ---- InGameUICode -------------------------------------------------------------------------------------------

TEST(InGameUICodeTest, ShowsTheBalanceAndPausesResumesAndRetries) {
    TempAssets assets(R"({"name": "Game", "objects": [
      {"id": 1, "name": "Panel", "components": [{"type": "InGameUICode", "textMoney": 2, "settingPage": 3,
        "settingsButton": 4}]},
      {"id": 2, "name": "Money", "components": [{"type": "Text"}]},
      {"id": 3, "name": "SettingPage", "active": false},
      {"id": 4, "name": "SettingsButton"}]})");
    Harness h(assets.Options());
    // Set before the scene loads, so the panel finds the balance when it starts.
    GameData::SetCoins(1234);
    ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
    h.Step();
    auto* ui = h.world().Find("Panel")->GetComponent<InGameUICode>();
    EXPECT_EQ(ui->textMoney->text, "1234");

    ui->ButtonPausePage();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(ui->settingPage->activeSelf());
    EXPECT_FALSE(ui->settingsButton->activeSelf());
    ui->ButtonResumePage();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(ui->settingPage->activeSelf());
    EXPECT_TRUE(ui->settingsButton->activeSelf());
    ui->ButtonMoreGames();  // no services panel in this scene: nothing happens

    ui->ButtonPausePage();
    h.Create("Marker");  // gone once the scene is loaded again
    // The time scale must be back to 1 as soon as the call returns, or the reloaded level would
    // begin frozen. The scene itself is checked after the next Step, and ui must not be used from
    // then on because its panel has been replaced.
    InGameUICode::StaticType().FindMethod("ButtonRetry")->Call(ui);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    h.Step();
    EXPECT_EQ(h.world().activeScene().name, "Game");
    // The scene is called Game before and after, so the name alone proves nothing; the missing
    // Marker shows that it was really rebuilt.
    EXPECT_EQ(FindAnywhere(h, "Marker"), nullptr);
    GameObject* page = FindAnywhere(h, "SettingPage");
    ASSERT_NE(page, nullptr);
    // Pausing had switched the page on; after the reload it is back to the inactive state given in
    // the scene file.
    EXPECT_FALSE(page->activeSelf());
}

// ---- SwitchButton -------------------------------------------------------------------------------------------

class SwitchButtonTest : public ::testing::Test {
protected:
    Harness h;

    // The object is inactive while the key and both images are assigned, so the switch starts with
    // them in place, and the Step lets it show the stored state before the caller looks.
    SwitchButton* Make(const std::string& key) {
        GameObject* go = h.Create("Switch" + key);
        go->SetActive(false);
        auto* sw = go->AddComponent<SwitchButton>();
        sw->prefString = key;
        sw->imgOn = h.Create("On", go)->AddComponent<Image>();
        sw->imgOff = h.Create("Off", go)->AddComponent<Image>();
        go->SetActive(true);
        h.Step();
        return sw;
    }
    // Also checks that exactly one of the two images is visible, so a switch showing both or
    // neither fails in whichever test calls this.
    static bool ShowsOn(SwitchButton* sw) {
        EXPECT_NE(sw->imgOn->gameObject()->activeSelf(), sw->imgOff->gameObject()->activeSelf());
        return sw->imgOn->gameObject()->activeSelf();
    }
};

TEST_F(SwitchButtonTest, DefaultsToTheMusicKey) { EXPECT_EQ(SwitchButton().prefString, "Music"); }

TEST_F(SwitchButtonTest, OnlyTheExactTextOffReadsAsOff) {
    struct Case { const char* stored; bool on; } cases[] = {
        {nullptr, true}, {"OFF", false}, {"ON", true}, {"off", true}, {"", true}, {"0", true}};
    for (const auto& c : cases) {
        // Clears what the previous case stored, so that a null entry really means a key that was
        // never written.
        Prefs::DeleteKey(GameKeys::Vibration);
        if (c.stored) Prefs::SetString(GameKeys::Vibration, c.stored);
        SwitchButton* sw = Make(GameKeys::Vibration);
        EXPECT_EQ(ShowsOn(sw), c.on) << (c.stored ? c.stored : "(never written)");
    }
}

TEST_F(SwitchButtonTest, SoundClickedTwiceIsOnAgainAndEffectsPlayAgain) {
    GameObject* soundGo = h.Create("SoundManager");
    soundGo->SetActive(false);
    auto* sound = soundGo->AddComponent<SoundManager>();
    sound->soundData = {{eSoundClipType::sell, AudioClip::CreateSilent("sell", 0.1f), 1.0f}};
    sound->listOfAudioSource = {h.Create("Fx", soundGo)->AddComponent<AudioSource>()};
    soundGo->SetActive(true);
    // The cast is unchecked and relies on the Harness running with the silent mixer, which records
    // plays instead of sounding them.
    auto& mixer = static_cast<SilentMixer&>(AudioMixer::Current());
    // Drops anything recorded during start-up, so the counts below come from the PlayClip calls
    // alone.
    mixer.ClearEvents();

    SwitchButton* sw = Make(GameKeys::Sound);
    // Showing a switch must not write its key. A missing key reads as on, which is why the first
    // click stores OFF.
    ASSERT_FALSE(Prefs::HasKey(GameKeys::Sound));
    EXPECT_TRUE(ShowsOn(sw));
    sw->SwitchClick();
    EXPECT_EQ(Prefs::GetString(GameKeys::Sound), "OFF");
    EXPECT_FALSE(ShowsOn(sw));
    sound->PlayClip(eSoundClipType::sell);
    EXPECT_TRUE(mixer.plays().empty());

    SwitchButton::StaticType().FindMethod("SwitchClick")->Call(sw);
    EXPECT_EQ(Prefs::GetString(GameKeys::Sound), "ON");
    EXPECT_TRUE(ShowsOn(sw));
    sound->PlayClip(eSoundClipType::sell);
    EXPECT_EQ(mixer.plays().size(), 1u);
}

TEST_F(SwitchButtonTest, TheMusicSwitchSetsTheMusicVolumeAtOnce) {
    GameObject* soundGo = h.Create("SoundManager");
    soundGo->SetActive(false);
    auto* sound = soundGo->AddComponent<SoundManager>();
    sound->bg = h.Create("Music", soundGo)->AddComponent<AudioSource>();
    soundGo->SetActive(true);
    Prefs::SetString(GameKeys::Music, "OFF");  // written behind the manager's back: the switch applies it on start
    SwitchButton* sw = Make(GameKeys::Music);
    EXPECT_FALSE(ShowsOn(sw));
    // Still before any click: creating the switch is enough to bring the manager's volume in line
    // with the stored text.
    EXPECT_FLOAT_EQ(sound->bg->volume(), 0.0f);
    sw->SwitchClick();
    EXPECT_FLOAT_EQ(sound->bg->volume(), 1.0f);
    sw->SwitchClick();
    EXPECT_FLOAT_EQ(sound->bg->volume(), 0.0f);
    Destroy(soundGo);
    h.Step();
    sw->SwitchClick();  // the manager is gone: the switch still works on its own
    // The stored text started as OFF, and three clicks take it to ON, OFF and ON again, the last
    // without a manager.
    EXPECT_TRUE(ShowsOn(sw));
}

// ---- PinToSafeArea ------------------------------------------------------------------------------------------

class PinToSafeAreaTest : public ::testing::Test {
protected:
    Harness h;
    // The screen size and safe area are static, so they are put back for the tests that follow.
    void TearDown() override { Screen::Reset(); }

    // Loads a new scene, so the panel is created after the screen has been set up. It uses EXPECT
    // and returns null on failure, because ASSERT can't be used in a function that returns a
    // value; callers assert on the result.
    RectTransform* LoadPanel() {
        EXPECT_TRUE(h.LoadSceneText(R"({"name": "UI", "objects": [
          {"id": 1, "name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
            {"id": 2, "name": "Panel", "components": [{"type": "RectTransform"}, {"type": "PinToSafeArea"}]}]}]})"));
        GameObject* panel = h.world().Find("Canvas/Panel");
        return panel ? panel->GetComponent<RectTransform>() : nullptr;
    }
};

TEST_F(PinToSafeAreaTest, AnchorsThePanelToTheSafeAreaFractions) {
    // Each anchor is an edge of the area divided by the screen size. In the second case 60/960 =
    // 0.0625 and (60 + 840)/960 = 0.9375; in the third 44/1000 = 0.044, (44 + 912)/1000 = 0.956
    // and 480/500 = 0.96.
    struct Case { int w, h; Rect area; Vector2 min, max; } cases[] = {
        {540, 960, {}, {0, 0}, {1, 1}},  // no cut-outs: the whole screen
        {540, 960, {0, 60, 540, 840}, {0, 0.0625f}, {1, 0.9375f}},
        {1000, 500, {44, 0, 912, 480}, {0.044f, 0}, {0.956f, 0.96f}},
    };
    for (const auto& c : cases) {
        Screen::Reset();
        Screen::SetSize(c.w, c.h);
        // An empty rectangle in the table means that no safe area is set, which leaves the one
        // that follows from the size. Size and area both have to be in place before the panel
        // loads, since it reads them once.
        if (c.area.width > 0) Screen::SetSafeArea(c.area);
        RectTransform* panel = LoadPanel();
        ASSERT_NE(panel, nullptr);
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_NEAR(panel->anchorMin().x, c.min.x, 1e-6f) << what;
        EXPECT_NEAR(panel->anchorMin().y, c.min.y, 1e-6f) << what;
        EXPECT_NEAR(panel->anchorMax().x, c.max.x, 1e-6f) << what;
        EXPECT_NEAR(panel->anchorMax().y, c.max.y, 1e-6f) << what;
    }
}

TEST_F(PinToSafeAreaTest, AppliesOnlyWhenCreated) {
    RectTransform* panel = LoadPanel();
    ASSERT_NE(panel, nullptr);
    // The area changes after the panel exists; the anchors must still span the full screen three
    // frames later.
    Screen::SetSafeArea({0, 100, 540, 760});
    h.Step(3);
    EXPECT_EQ(panel->anchorMin(), (Vector2{0, 0}));
    EXPECT_EQ(panel->anchorMax(), (Vector2{1, 1}));
}

// An object made in code has no RectTransform here, so there are no anchors to set; the component
// must log a warning and let the frame go on.
TEST_F(PinToSafeAreaTest, APanelWithoutARectangleIsReportedNotFatal) {
    GameObject* go = h.Create("Plain");
    go->AddComponent<PinToSafeArea>();
    h.Step();
    EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "no RectTransform"));
}

}  // namespace
