/*
 * Exercises the level manager end to end, against a small hand-written scene in a temporary asset
 * directory instead of the shipped data. Each test seeds saved values through GameData, loads the
 * "Game" scene, advances the engine by frames or by simulated seconds, and then checks scene
 * objects, saved values, log lines and recorded analytics. Saved values have to be set before the
 * load, because the manager reads them while the scene starts. The fixture resets the process-wide
 * statics around each test, since the manager's start counter and the ad bridge's state would
 * otherwise carry over. Loading the scene again replaces the manager, so pointers from an earlier
 * start must not be used afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/Set.h"
#include "game/SoundManager.h"
#include "platform/app/Analytics.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SilentMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Transform.h"
#include "rewards/CurrencyAnimation.h"
#include "rewards/LeaderboardStyle1.h"
#include "rewards/LevelCompleted.h"
#include "runner/EndMountain.h"
#include "runner/FacialEnd.h"
#include "runner/Player.h"
#include "services/VexoBridge.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// A level scene with five level roots and every reference the manager reads, plus the services it calls.
std::string GameScene(const std::string& extraObjects = "") {
    // The numbers in the component fields are object ids in the same text, so changing an id means
    // changing each reference to it; "levels" [10..14], for example, names the five roots Level0
    // to Level4. The extra text is spliced in directly after the last object, so a non-empty value
    // has to begin with a comma to keep the JSON valid.
    return R"({"name": "Game", "objects": [
      {"id": 1, "name": "GameManager", "components": [{"type": "GameManager",
        "levels": [10, 11, 12, 13, 14], "textLevelNo": 20, "textCurrency": 21, "cam": 30,
        "listOfCurrencyAnimSale": [40, 41], "currencyAnimFinish": 42, "levelCompletedPage": 50,
        "leaderboardUi": 51, "settingPage": 60, "settingsButton": 61, "CurrentPlayer": 70, "handIcon": 80,
        "effectObstacleHit": [90, 91], "currentSet": 100,
        "shadeColor": ["#FF0000", "#00FF00", "#0000FF"], "shadeRimColor": ["#110000", "#001100", "#000011"]}]},
      {"id": 10, "name": "Level0"}, {"id": 11, "name": "Level1"}, {"id": 12, "name": "Level2"},
      {"id": 13, "name": "Level3"}, {"id": 14, "name": "Level4"},
      {"id": 20, "name": "LevelNo", "components": [{"type": "Text"}]},
      {"id": 21, "name": "Coins", "components": [{"type": "Text"}]},
      {"id": 30, "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 6, -10]},
       "components": [{"type": "Camera"}]},
      {"id": 40, "name": "CoinSale0", "components": [{"type": "CurrencyAnimation"}]},
      {"id": 41, "name": "CoinSale1", "components": [{"type": "CurrencyAnimation"}]},
      {"id": 42, "name": "CoinFinish", "components": [{"type": "CurrencyAnimation"}]},
      {"id": 50, "name": "LevelCompleted", "active": false, "components": [{"type": "LevelCompleted"}]},
      {"id": 51, "name": "Leaderboard", "active": false, "components": [{"type": "LeaderboardStyle1"}]},
      {"id": 60, "name": "SettingPage", "active": false}, {"id": 61, "name": "SettingsButton"},
      {"id": 70, "name": "Player", "active": false, "transform": {"position": [0, 0, 3]},
       "components": [{"type": "Player", "moneyTag": 71, "camFinishPoint": 72, "textCurrentMoney": 71}],
       "children": [{"id": 71, "name": "MoneyTag", "components": [{"type": "Text"}]},
                    {"id": 72, "name": "CamFinish", "transform": {"position": [0, 4, -2]}}]},
      {"id": 80, "name": "HandIcon", "active": false},
      {"id": 90, "name": "Hit0", "active": false}, {"id": 91, "name": "Hit1", "active": false},
      {"id": 100, "name": "SetA", "components": [{"type": "Set", "endPoint": 101}],
       "children": [{"id": 101, "name": "EndPoint", "transform": {"position": [0, 0, 10]}}]},
      {"id": 110, "name": "SetB", "transform": {"position": [0, 0, -20]}, "components": [{"type": "Set"}]},
      {"id": 120, "name": "Services", "components": [{"type": "VexoBridge"}, {"type": "VexoMediation"}]})" +
           extraObjects + "]}";
}

std::filesystem::path MakeAssets(const std::string& gameScene) {
    // The process id keeps test processes running in parallel apart, and the counter keeps calls
    // within one process apart: the third call in process 4321 gets a directory ending in
    // "4321-2".
    static int n = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("lipstick-gm-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "templates");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before an engine opens the file.
    auto write = [&](const std::filesystem::path& p, const std::string& text) { std::ofstream(dir / p) << text; };
    write("scenes/Game.json", gameScene);
    // The two mini-game scenes are empty: the tests check only which scene becomes active, or
    // remove one to see what happens without it.
    write("scenes/MiniGame1Reward.json", R"({"name": "MiniGame1Reward", "objects": []})");
    write("scenes/LipstickMiniGame1.json", R"({"name": "LipstickMiniGame1", "objects": []})");
    write("templates/InAppReview.json", R"({"name": "InAppReview", "objects": [{"id": 1, "name": "InAppReview"}]})");
    return dir;
}

EngineOptions WithAssets(const std::filesystem::path& dir) {
    EngineOptions o;
    o.assetDir = dir;
    return o;
}

class GameManagerTest : public ::testing::Test {
protected:
    // Declared before the harness because the harness is built from this path, and members are
    // initialised in declaration order.
    std::filesystem::path assets = MakeAssets(GameScene());
    Harness h{WithAssets(assets)};
    RecordingAnalyticsSink analytics;

    void SetUp() override {
        // The count of starts is static and decides when a review is asked for, so a leftover
        // value would shift which start asks.
        GameManager::rateCount = 0;
        VexoBridge::ResetStatics();
        Analytics::Use(&analytics);
    }
    void TearDown() override {
        // Detached here because the sink is a fixture member and is destroyed right after; the
        // global pointer would otherwise dangle.
        Analytics::Use(nullptr);
        VexoBridge::ResetStatics();
        // The overload with an error code does not throw, so a directory that cannot be removed
        // does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(assets, ec);
    }

    // Loads the scene, runs one frame so the start sequence happens, then plants a marker for
    // Reloaded(). The load is checked with EXPECT because gtest's fatal ASSERT macros work only in
    // functions that return void; callers that need the pointer assert on it themselves.
    GameManager* Start() {
        EXPECT_TRUE(h.engine().LoadSceneNow("Game"));
        h.Step();
        h.Create("SceneMarker");  // gone once the scene is loaded again
        return GameManager::instance;
    }
    // Depends on the marker that Start() adds: it is not in the scene text, so its absence
    // together with a live manager means the scene was loaded afresh.
    bool Reloaded() { return GameManager::instance && !AnyObj("SceneMarker"); }
    GameObject* Obj(const std::string& path) { return h.world().Find(path); }
    // Scans every object of the active scene, inactive ones included, and returns the first with
    // that name or null. Tests rely on this for objects that start hidden, such as Hit0 or the
    // CamFinish child of the inactive Player.
    GameObject* AnyObj(const std::string& name) {
        for (GameObject* go : h.world().activeScene().AllObjects())
            if (go->name == name) return go;
        return nullptr;
    }
    // Goes through the roots in index order, so the result is sorted and can be compared with a
    // literal list. The lookup is not checked for null, so the scene must contain all five roots.
    std::vector<std::string> ActiveLevels() {
        std::vector<std::string> out;
        for (int i = 0; i < 5; ++i)
            if (AnyObj("Level" + std::to_string(i))->activeSelf()) out.push_back("Level" + std::to_string(i));
        return out;
    }
    // Runs the end sequence through to the level-complete page.
    void Finish(GameManager* gm, int lipsticks) {
        // Tries the path first and falls back to the search by name, which also finds the point
        // below an inactive Player.
        gm->OnFinish(Obj("Player/CamFinish") ? Obj("Player/CamFinish") : AnyObj("CamFinish"), lipsticks);
        // 3.4 seconds cover the camera move, the payout that follows at about 2 seconds, and the
        // pause before the level-complete page opens.
        h.StepSeconds(3.4);
    }
    // Counts over the whole log of this harness, so a test with several starts has to compare the
    // count before and after.
    int Interstitials() { return h.log().Count(LogLevel::Info, "interstitial requested"); }
};

TEST_F(GameManagerTest, FreshInstallStartsLevelOneAndReportsIt) {
    // Only the coins are seeded; the level is left unset, so the expected Level1 and "LVL 1" come
    // from the defaults of an empty save.
    GameData::SetCoins(25);
    GameManager* gm = Start();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(ActiveLevels(), (std::vector<std::string>{"Level1"}));
    EXPECT_EQ(gm->textLevelNo->text, "LVL 1");
    EXPECT_EQ(gm->textCurrency->text, "25");
    // A fatal check, because indexing the first event of an empty list would be undefined
    // behaviour.
    ASSERT_FALSE(analytics.events().empty());
    EXPECT_EQ(analytics.events()[0]["event"], "initialize");
    EXPECT_EQ(analytics.Progressions(), (std::vector<std::string>{"start:Level1:GlobalLevel1"}));
    EXPECT_TRUE(h.log().Contains(LogLevel::Info, "banner requested"));
    EXPECT_EQ(Interstitials(), 1);
    EXPECT_EQ(GameManager::rateCount, 1);
}

TEST_F(GameManagerTest, SavedLevelIndexesTheListAndWrapsToOne) {
    // The stored level is a direct index into the five roots, so 0 to 4 are played as they are, 0
    // included. 5 and 12 lie past the end: both play Level1, and the saved level is rewritten to
    // 1. The global level only feeds the label, so stored 5 with global 10 shows "LVL 10" above
    // Level1.
    struct Case { int stored, global; const char* active; int storedAfter; } cases[] = {
        {1, 1, "Level1", 1}, {4, 9, "Level4", 4}, {5, 10, "Level1", 1}, {12, 3, "Level1", 1}, {0, 2, "Level0", 0}};
    for (const auto& c : cases) {
        GameData::SetLevel(c.stored);
        GameData::SetGlobalLevel(c.global);
        // Every case loads the scene again within the same harness, which is why both saved values
        // are set anew before each start.
        GameManager* gm = Start();
        EXPECT_EQ(ActiveLevels(), (std::vector<std::string>{c.active})) << "stored " << c.stored;
        EXPECT_EQ(GameData::GetLevel(), c.storedAfter);
        EXPECT_EQ(gm->textLevelNo->text, "LVL " + std::to_string(c.global));  // never wraps
    }
}

// Past the last level the cycle goes on from the scene's chosen level; a choice the list cannot play (0 is the
// unused entry, 5 is past the end) falls back to 1 rather than leaving no level active.
TEST_F(GameManagerTest, WrappedLevelRepeatsFromTheChosenLevel) {
    // A stored level below zero counts as unplayable just like one past the end, so -2 becomes 3
    // when 3 is the chosen level. Stored 4 is still inside the list and ignores the choice.
    struct Case { int repeatFrom, stored; const char* active; int storedAfter; } cases[] = {
        {3, 5, "Level3", 3}, {3, 12, "Level3", 3}, {3, -2, "Level3", 3}, {3, 4, "Level4", 4},
        {0, 5, "Level1", 1}, {5, 5, "Level1", 1}, {-1, 7, "Level1", 1}};
    for (const auto& c : cases) {
        std::string scene = GameScene();
        const std::string levels = "\"levels\": [10, 11, 12, 13, 14],";
        // The searched text must match the scene's own spelling exactly; if it were not found,
        // replace would throw std::out_of_range instead of quietly testing an unchanged scene.
        scene.replace(scene.find(levels), levels.size(),
                      levels + " \"repeatFromLevel\": " + std::to_string(c.repeatFrom) + ",");
        const auto dir = MakeAssets(scene);
        {
            // A separate harness reads the altered assets. The inner block ends its life before
            // the directory is removed, and the saved level is written once it exists but before
            // its scene loads.
            Harness run{WithAssets(dir)};
            GameData::SetLevel(c.stored);
            ASSERT_TRUE(run.engine().LoadSceneNow("Game"));
            run.Step();
            std::vector<std::string> active;
            // ActiveLevels() looks at the fixture's own world, so the scan is repeated here for
            // this one. The length of six keeps "Level0" to "Level4" and leaves out "LevelNo" and
            // "LevelCompleted", which share the prefix.
            for (GameObject* go : run.world().activeScene().AllObjects())
                if (go->name.size() == 6 && go->name.rfind("Level", 0) == 0 && go->activeSelf()) active.push_back(go->name);
            EXPECT_EQ(active, (std::vector<std::string>{c.active})) << "repeat from " << c.repeatFrom << ", stored " << c.stored;
            EXPECT_EQ(GameData::GetLevel(), c.storedAfter) << "repeat from " << c.repeatFrom << ", stored " << c.stored;
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

TEST_F(GameManagerTest, EndSequencePaysTheTallyAdvancesAndReloads) {
    GameManager* gm = Start();
    gm->currentMoney = 7;
    gm->OnFinish(AnyObj("CamFinish"), 0);
    // The checks bracket the sequence at 1.9, 2.1 and 3.4 seconds after the finish: nothing paid
    // yet, then the tally paid, then the page open and the level advanced.
    h.StepSeconds(1.9);
    EXPECT_EQ(GameData::GetCoins(), 0);  // coins start only after the camera move
    h.StepSeconds(0.2);
    EXPECT_EQ(GameData::GetCoins(), 7);
    EXPECT_EQ(gm->lastMoneyPoint.Get(), AnyObj("CamFinish"));
    // The finishing payout scatters its coins, whereas a sale during the run leaves this flag off.
    EXPECT_TRUE(gm->currencyAnimFinish->randomPlace);
    EXPECT_FALSE(gm->levelCompletedPage->gameObject()->activeSelf());
    // Being paid does not advance the level yet; that comes only with the page, so at 2.1 seconds
    // the save still says 1.
    EXPECT_EQ(GameData::GetLevel(), 1);
    h.StepSeconds(1.3);
    EXPECT_TRUE(gm->levelCompletedPage->gameObject()->activeSelf());
    EXPECT_EQ(GameData::GetLevel(), 2);
    EXPECT_EQ(GameData::GetGlobalLevel(), 2);
    // The completion is reported under the level just played, although the save already holds 2 by
    // now.
    EXPECT_EQ(analytics.Progressions(),
              (std::vector<std::string>{"start:Level1:GlobalLevel1", "complete:Level1:GlobalLevel1"}));

    gm->LevelCompletedEnd();  // a mountain end passes 0 lipsticks: no leaderboard
    h.Step(2);
    EXPECT_EQ(h.world().activeScene().name, "Game");
    ASSERT_NE(GameManager::instance, nullptr);
    EXPECT_TRUE(Reloaded());
    EXPECT_EQ(ActiveLevels(), (std::vector<std::string>{"Level2"}));
}

TEST_F(GameManagerTest, AtAMountainEndTheCameraGoesToThePlayersFinishPoint) {
    GameManager* gm = Start();
    auto* mountain = h.Create("Mountain")->AddComponent<EndMountain>();
    // Set by hand, since no player runs up the mountain here; the finish has to clear it again.
    mountain->isInAction = true;
    gm->OnFinish(AnyObj("CamFinish"), 0);
    h.Step();
    EXPECT_FALSE(mountain->isInAction);
    EXPECT_FALSE(AnyObj("MoneyTag")->activeSelf());
    // Just past the two-second camera move, so the camera should rest on the target. By the
    // scene's numbers that is y 4 and z 1: the Player stands at z 3 and the point is offset by -2.
    h.StepSeconds(2.1);
    Vector3 camPos = gm->cam->transform()->position();
    Vector3 target = AnyObj("CamFinish")->transform()->position();
    EXPECT_NEAR(camPos.y, target.y, 1e-3);
    EXPECT_NEAR(camPos.z, target.z, 1e-3);
}

TEST_F(GameManagerTest, AtAFaceEndTheCameraTakesTheFacesViewAndTheMusicGivesWayToSuccess) {
    GameManager* gm = Start();
    GameObject* soundGo = h.Create("Sound");
    // Kept inactive while the fields are filled, so that the manager comes to life with its music
    // source, clips and effect source already in place.
    soundGo->SetActive(false);
    auto* sound = soundGo->AddComponent<SoundManager>();
    auto* music = h.Create("Music", soundGo)->AddComponent<AudioSource>();
    music->loop = true;
    sound->bg = music;
    sound->bg1 = AudioClip::CreateSilent("bg1", 60);
    sound->soundData = {{eSoundClipType::success, AudioClip::CreateSilent("success", 1), 1}};
    sound->listOfAudioSource = {h.Create("Fx", soundGo)->AddComponent<AudioSource>()};
    soundGo->SetActive(true);
    sound->PlayMusic();

    GameObject* face = h.Create("Face");
    GameObject* view = h.Create("FaceView", face);
    // Moving the parent carries the view along: with a local offset of (0, 2, -6) it ends up at
    // (0, 2, 94).
    face->transform()->SetPosition({0, 0, 100});
    view->transform()->SetLocalPosition({0, 2, -6});
    view->transform()->SetLocalEulerAngles({10, 180, 0});
    face->AddComponent<FacialEnd>()->camFinishPoint = view;
    h.Step();  // the face takes the instance when it starts

    auto& mixer = static_cast<SilentMixer&>(AudioMixer::Current());
    // Drops the play event of the music started above, so that the list checked later holds only
    // what the finish itself plays.
    mixer.ClearEvents();
    gm->OnFinish(view, 4);
    h.StepSeconds(2.1);
    Vector3 camPos = gm->cam->transform()->position();
    EXPECT_NEAR((camPos - view->transform()->position()).Magnitude(), 0.0f, 1e-3f);
    Quaternion want = Quaternion::Euler({10, 180, 0});
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(Quaternion::Dot(gm->cam->transform()->rotation(), want)), 1.0f, 1e-4f);
    // At 2.1 seconds the music is still on; it stops for the success clip only by 3.4 seconds,
    // when the level-complete page is due.
    EXPECT_TRUE(music->isPlaying());
    h.StepSeconds(1.3);
    EXPECT_FALSE(music->isPlaying());
    ASSERT_EQ(mixer.plays().size(), 1u);
    EXPECT_EQ(mixer.plays()[0].clip, "success");
    EXPECT_EQ(gm->lipstickApplied, 4);
    Destroy(face);
    Destroy(soundGo);
    h.Step();
}

TEST_F(GameManagerTest, EveryFourthLevelLeadsToTheMiniGame) {
    struct Case { bool declined; const char* scene; } cases[] = {{false, "MiniGame1Reward"}, {true, "LipstickMiniGame1"}};
    for (const auto& c : cases) {
        // Finishing level 3 saves level 4, and with that value the end of the page leads to a mini
        // game instead of "Game". Which of the two is chosen depends on the saved answer, a string
        // that is "true" if the reward was declined.
        GameData::SetLevel(3);
        GameData::SetIsUserCancelRewardTo(c.declined ? "true" : "");
        GameManager* gm = Start();
        Finish(gm, 0);
        EXPECT_EQ(GameData::GetLevel(), 4);
        gm->LevelCompletedEnd();
        h.Step();
        EXPECT_EQ(h.world().activeScene().name, c.scene);
    }
}

TEST_F(GameManagerTest, WithoutTheMiniGameScenesTheNextLevelFollows) {
    // Removed before the scene loads, so the manager has to notice the absence when it picks the
    // next scene and fall back to "Game".
    std::filesystem::remove(assets / "scenes/MiniGame1Reward.json");
    GameData::SetLevel(3);
    GameManager* gm = Start();
    Finish(gm, 0);
    // The reference turns false once its object is destroyed. The raw pointer could not show that
    // a new manager has replaced this one.
    Ref<GameManager> finished(gm);
    gm->LevelCompletedEnd();
    h.Step();
    EXPECT_FALSE(finished);  // "Game" was loaded again
    EXPECT_EQ(h.world().activeScene().name, "Game");
    EXPECT_NE(GameManager::instance, nullptr);
    EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "\"MiniGame1Reward\" is not in this build"));
}

TEST_F(GameManagerTest, ThreeLipsticksAtTheFaceOpenTheLeaderboard) {
    GameData::SetPlayerRank(500);
    GameManager* gm = Start();
    // Three is the smallest number tested that opens the leaderboard; the next test shows that two
    // does not.
    Finish(gm, 3);
    gm->LevelCompletedEnd();
    h.Step();
    EXPECT_FALSE(gm->levelCompletedPage->gameObject()->activeSelf());
    EXPECT_TRUE(gm->leaderboardUi->gameObject()->activeSelf());
    EXPECT_TRUE(h.log().Contains(LogLevel::Info, "rank 500 rises by 3"));
    EXPECT_EQ(h.world().activeScene().name, "Game");
    EXPECT_FALSE(Reloaded());  // no scene load yet

    // Closing the board hands back the improved rank, 500 - 3 = 497. That call saves it and
    // triggers the scene load which LevelCompletedEnd() held back.
    gm->OnLeaderBoardClosed(497);
    EXPECT_EQ(GameData::GetPlayerRank(), 497);
    h.Step();
    EXPECT_TRUE(Reloaded());
}

TEST_F(GameManagerTest, TwoLipsticksGoStraightToTheNextScene) {
    GameManager* gm = Start();
    Finish(gm, 2);
    gm->LevelCompletedEnd();
    h.Step();
    EXPECT_TRUE(Reloaded());
    EXPECT_FALSE(h.log().Contains("rises by"));
}

TEST_F(GameManagerTest, SalesUseTheFirstIdleBatchAndPayDirectlyWhenAllAreBusy) {
    GameManager* gm = Start();
    GameObject* at = AnyObj("Player");
    auto& pool = gm->listOfCurrencyAnimSale;
    // Marks the first batch as busy, so the sale has to take the second.
    pool[0]->isPlaying = true;
    gm->OnSale(at, 5);
    // The coins start half a unit above the seller, projected to screen coordinates; the offset is
    // added in world space before the projection.
    Vector3 expected = gm->cam->WorldToScreenPoint(at->transform()->position() + Vector3{0, 0.5f, 0});
    EXPECT_NEAR(pool[1]->startFrom.x, expected.x, 1e-3);
    EXPECT_NEAR(pool[1]->startFrom.y, expected.y, 1e-3);
    EXPECT_FALSE(pool[1]->randomPlace);
    // An untouched start point shows that the busy batch was not restarted in mid-flight.
    EXPECT_EQ(pool[0]->startFrom, Vector3{});
    EXPECT_EQ(GameData::GetCoins(), 5);

    // With no idle batch the amount still has to reach the balance: 5 + 8 = 13, the label follows,
    // and the cleared start point stays cleared because no animation is launched.
    pool[1]->isPlaying = true;  // both still flying
    pool[1]->startFrom = {};
    gm->OnSale(at, 8);
    EXPECT_EQ(GameData::GetCoins(), 13);
    EXPECT_EQ(gm->textCurrency->text, "13");
    EXPECT_EQ(pool[1]->startFrom, Vector3{});
}

TEST_F(GameManagerTest, TallyIsFlooredAtZeroAndCountsOnFromThere) {
    GameManager* gm = Start();
    Text* tag = gm->CurrentPlayer->textCurrentMoney.Get();
    // Traced through: 2 - 5 would be -3 and is stored as 0, so the following shade brings the
    // tally to 1 and not to -2, and a shape worth 3 brings it to 4. The finish applies the same
    // floor to a tally that was set negative directly.
    gm->currentMoney = 2;
    gm->HolderChanged(-5);
    EXPECT_EQ(gm->currentMoney, 0);
    EXPECT_EQ(tag->text, "0");
    gm->ShadeAdded(99);  // a shade is worth one, whatever the caller passes
    EXPECT_EQ(tag->text, "1");
    gm->ShapeChanged(3);
    EXPECT_EQ(tag->text, "4");
    gm->currentMoney = -3;
    gm->OnFinish(AnyObj("CamFinish"), 0);
    EXPECT_EQ(tag->text, "0");
}

TEST_F(GameManagerTest, AMissingReviewResourceDoesNotSpendTheInstallsOneRequest) {
    std::filesystem::remove(assets / "templates" / "InAppReview.json");
    // The fourth start is the one that tries to show the review, so four starts are needed to
    // reach the missing resource. The flag must stay unset, or this install would never ask again.
    for (int start = 1; start <= 4; ++start) Start();
    EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "resource \"InAppReview\" not found"));
    EXPECT_FALSE(GameData::IntFlag(GameKeys::IsRated));

    // Once the resource ships, the fourth start of the next process asks.
    std::ofstream(assets / "templates" / "InAppReview.json")
        << R"({"name": "InAppReview", "objects": [{"id": 1, "name": "InAppReview"}]})";
    // Setting the counter back to zero stands for a new process, while the saved data stays as it
    // was.
    GameManager::rateCount = 0;
    for (int start = 1; start <= 4; ++start) Start();
    EXPECT_TRUE(GameData::IntFlag(GameKeys::IsRated));
}

TEST_F(GameManagerTest, ShadeIdEqualToTheTableLengthGivesTheLastRow) {
    GameManager* gm = Start();
    // The table has three rows, so the valid ids are 0 to 2. Id 3 equals the length and gives row
    // 2, the same blue as id 2. The rim value 17 / 255 is the hexadecimal 11 of the scene's colour
    // strings.
    struct Case { int id; Color main, rim; } cases[] = {
        {0, {1, 0, 0, 1}, {17 / 255.f, 0, 0, 1}},
        {2, {0, 0, 1, 1}, {0, 0, 17 / 255.f, 1}},
        {3, {0, 0, 1, 1}, {0, 0, 17 / 255.f, 1}}};
    for (const auto& c : cases) {
        EXPECT_EQ(gm->ShadeColor(c.id), c.main) << c.id;
        Color rim = gm->ShadeRimColor(c.id);
        EXPECT_NEAR(rim.r, c.rim.r, 1e-6) << c.id;
        EXPECT_NEAR(rim.b, c.rim.b, 1e-6) << c.id;
    }
    EXPECT_EQ(gm->ShadeColor(7), (Color{0, 0, 1, 1}));  // out of the table: logged, clamped, no crash
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "shade id 7"));
}

TEST_F(GameManagerTest, ReviewIsRequestedOnTheFourthStartOnlyAndOncePerInstall) {
    // Matches the start of the name, so a copy whose name carries a suffix is counted as well.
    // Only the current scene is searched, so each start is counted on its own.
    auto reviews = [&] {
        int n = 0;
        for (GameObject* go : h.world().activeScene().AllObjects())
            if (go->name.starts_with("InAppReview")) ++n;
        return n;
    };
    std::vector<int> reviewPerStart, adsPerStart;
    for (int start = 1; start <= 6; ++start) {
        // The log keeps growing across starts, so the requests of one start are the difference
        // between two counts.
        int adsBefore = Interstitials();
        Start();
        reviewPerStart.push_back(reviews());
        adsPerStart.push_back(Interstitials() - adsBefore);
    }
    // On the fourth start the review takes the place of the interstitial; every other start in the
    // sequence requests exactly one ad.
    EXPECT_EQ(reviewPerStart, (std::vector<int>{0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(adsPerStart, (std::vector<int>{1, 1, 1, 0, 1, 1}));
    EXPECT_TRUE(GameData::IntFlag(GameKeys::IsRated));

    // A new process of a player who already rated: the fourth start asks for an interstitial instead.
    GameManager::rateCount = 0;
    for (int start = 1; start <= 4; ++start) Start();
    EXPECT_EQ(reviews(), 0);
    EXPECT_EQ(GameManager::rateCount, 4);

    GameManager* gm = GameManager::instance;
    // Once the run has begun, asking again does nothing: the counter stays at 4 and no further ad
    // is requested.
    gm->gameStart = true;
    int ads = Interstitials();
    gm->AskForRate();
    EXPECT_EQ(GameManager::rateCount, 4);
    EXPECT_EQ(Interstitials(), ads);
}

TEST_F(GameManagerTest, PauseResumeAndRetryKeepTheLevel) {
    GameData::SetLevel(3);
    GameManager* gm = Start();
    gm->ButtonPausePage();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(gm->settingPage->activeSelf());
    EXPECT_FALSE(gm->settingsButton->activeSelf());
    gm->ButtonResumePage();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(gm->settingPage->activeSelf());
    EXPECT_TRUE(gm->settingsButton->activeSelf());

    // Retrying from the pause page has to restore the time scale as well, or the reloaded level
    // would start with its clock stopped.
    gm->ButtonPausePage();
    gm->ButtonRetry();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    h.Step(2);
    EXPECT_TRUE(Reloaded());
    EXPECT_EQ(GameData::GetLevel(), 3);
    EXPECT_EQ(ActiveLevels(), (std::vector<std::string>{"Level3"}));
}

TEST_F(GameManagerTest, EffectsComeFromThePoolAndOnlyForObstacleHits) {
    GameManager* gm = Start();
    GameObject* at = AnyObj("Player");
    // Any effect name other than the obstacle hit is tried here with "DecorateHit", which must
    // leave the pool untouched.
    gm->LoadEffectAt(at->transform(), "DecorateHit");
    EXPECT_FALSE(AnyObj("Hit0")->activeSelf());
    gm->LoadEffectAt(at->transform(), "ObstacleHit");
    EXPECT_TRUE(AnyObj("Hit0")->activeSelf());
    EXPECT_EQ(AnyObj("Hit0")->transform()->position(), at->transform()->position());
    gm->LoadEffectAt(at->transform(), "ObstacleHit");
    EXPECT_TRUE(AnyObj("Hit1")->activeSelf());
    // The pool hands out the first inactive entry, and being active is what marks an entry as
    // taken. With Hit0 and Hit1 both showing there is nothing left, so the result is null and
    // callers have to cope with that.
    EXPECT_EQ(gm->GetEffect(gm->effectObstacleHit), nullptr);
    gm->LoadEffectAt(at->transform(), "ObstacleHit");  // all busy: nothing, no crash
    AnyObj("Hit0")->SetActive(false);                   // an effect that finished returns to the pool
    EXPECT_EQ(gm->GetEffect(gm->effectObstacleHit), AnyObj("Hit0"));
}

TEST_F(GameManagerTest, LastMoneyPointDefaultsToFiveUnitsAheadOfTheCamera) {
    GameManager* gm = Start();
    // No finish has set a point yet, so the manager supplies one itself. The second call below
    // must return the same object rather than make another.
    GameObject* p = gm->GetLastMoneyPoint();
    ASSERT_NE(p, nullptr);
    Vector3 expected = gm->cam->transform()->position() + gm->cam->transform()->forward() * 5.0f;
    EXPECT_NEAR((p->transform()->position() - expected).Magnitude(), 0.0f, 1e-4f);
    EXPECT_EQ(gm->GetLastMoneyPoint(), p);
}

TEST_F(GameManagerTest, ASetThatFellBehindMovesToTheEndOfTheLeadingSet) {
    GameManager* gm = Start();
    Set* a = AnyObj("SetA")->GetComponent<Set>();
    Set* b = AnyObj("SetB")->GetComponent<Set>();
    // SetA's end point is a child at local z 10, so moving the set to z 40 puts its end at 50,
    // which is where SetB has to land. The end point must stay attached to SetA and keep its
    // place, and SetB becomes the leading set for the next move.
    a->transform()->SetPosition({0, 0, 40});
    gm->OutOfScreen(b);
    EXPECT_EQ(b->transform()->position(), (Vector3{0, 0, 50}));
    EXPECT_EQ(a->endPoint->parent(), a->transform());
    EXPECT_EQ(a->endPoint->position(), (Vector3{0, 0, 50}));
    EXPECT_EQ(gm->currentSet.Get(), b);
}

TEST_F(GameManagerTest, TapToPlayStartsTheRunAndShowsTheHint) {
    GameManager* gm = Start();
    // The Player and the hand hint are both inactive in the scene text, so finding them active
    // shows that the tap switched them on.
    gm->TapToPlay();
    EXPECT_TRUE(gm->CurrentPlayer->gameObject()->activeSelf());
    EXPECT_TRUE(gm->gameStart);
    EXPECT_TRUE(gm->handIcon->activeSelf());
    gm->ButtonSetMode(3);
    EXPECT_EQ(gm->modeindex, 3);
}

}  // namespace
