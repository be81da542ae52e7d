/*
 * Builds small mini-game scenes as JSON text, plays them frame by frame through simulated pointer
 * input, and checks the outcome in the world, the log, the recorded sounds, the stored game data
 * and the analytics events. MiniScene turns a Layout into the scene text, and the fixture loads
 * it, finds the running MiniGame1 and offers helpers that carry a lipstick to a slot. Stored
 * levels must be set before a scene's first frame, because the game picks its level then. Timed
 * results are checked just before and just after they are due, so the sizes of the time steps
 * matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/GameData.h"
#include "game/SoundManager.h"
#include "minigame/MiniGame1.h"
#include "minigame/MiniGameRewardPage.h"
#include "minigame/MiniLevelManager.h"
#include "platform/app/Analytics.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SilentMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/assets/Material.h"
#include "platform/render/Renderer.h"
#include "rewards/LevelCompleted.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// The cast is unchecked, so this holds only while the current mixer is a SilentMixer.
SilentMixer& Mixer() { return static_cast<SilentMixer&>(AudioMixer::Current()); }

// The defaults give a level that can be won: three slots, three lipsticks and a total of three.
struct Layout {
    int levels = 3;         // entries of the level list; each has the same slots and lipsticks
    int slots = 3;
    int lipsticks = 3;
    // Independent of the slot count, so a test can go past the total or make a single counted fit
    // enough to end the level.
    int totalToFill = 3;
    bool useDrag = true;
    int fitEffects = 1;     // plain objects: once shown they stay on, so the pool runs dry
};

// A mini-game scene seen straight from above: slots in a row at z = 3, lipsticks in a row at z = -3, the drag
// point 2 above the table. Every level has its own copies, named Level<k>/Slot<i>Static and Level<k>/Lipstick<i>.
std::string MiniScene(const Layout& l) {
    std::string levels, levelIds, effects, effectIds, tapList;
    // Generated ids start at 1001, clear of the fixed ids 1 to 7 and of the fit effects, which
    // count up from 50. Components refer to objects by these ids, so the ranges must not overlap.
    int id = 1000;
    for (int k = 0; k < l.levels; ++k) {
        std::string children;
        for (int i = 0; i < l.slots; ++i) {
            // With x at -3 + 2 * i, three slots stand at -3, -1 and 1. The collider reaches from y
            // 0 to 0.4, the height the tap test aims at, and the 30 degree turn lets that test see
            // whether a lipstick took the slot's rotation.
            children += (children.empty() ? "" : ",") + std::string(R"({"id": )") + std::to_string(++id) +
                        R"(, "name": "Slot)" + std::to_string(i) + R"(Static", "transform": {"position": [)" +
                        std::to_string(-3 + 2 * i) + R"(, 0, 3], "rotation": [0, 30, 0]}, "components": [
                          {"type": "BoxCollider", "isStatic": true, "center": [0, 0.2, 0], "size": [1, 0.4, 1]}]})";
        }
        for (int i = 0; i < l.lipsticks; ++i) {
            ++id;
            // Just the lipsticks of Level1 are listed, so a tap-mode test must play level 1. With
            // the default counts Level0 uses ids 1001 to 1007 and the slots of Level1 1008 to
            // 1010, which makes the list 1011, 1012, 1013.
            if (k == 1) tapList += (tapList.empty() ? "" : ",") + std::to_string(id);
            // The comma is written without a check, so a layout needs at least one slot ahead of
            // its lipsticks. The collider is 1.5 high and centred at 0.75, which puts its top at
            // 1.5, where Carry presses.
            children += R"(,{"id": )" + std::to_string(id) + R"(, "name": "Lipstick)" + std::to_string(i) +
                        R"(", "transform": {"position": [)" + std::to_string(-3 + 2 * i) + R"(, 0, -3]},
                        "components": [{"type": "BoxCollider", "center": [0, 0.75, 0], "size": [0.6, 1.5, 0.6]}]})";
        }
        // The level takes its id after its children have taken theirs. Ids are collected in loop
        // order, so entry k of the game's level list is Level<k>.
        ++id;
        levels += (levels.empty() ? "" : ",") + std::string(R"({"id": )") + std::to_string(id) +
                  R"(, "name": "Level)" + std::to_string(k) + R"(", "components": [{"type": "MiniLevelManager",
                  "totalToFill": )" + std::to_string(l.totalToFill) + "}], \"children\": [" + children + "]}";
        levelIds += (levelIds.empty() ? "" : ",") + std::to_string(id);
    }
    // Each effect starts with a comma because the text is appended right after the Levels object.
    for (int i = 0; i < l.fitEffects; ++i) {
        effects += R"(,{"id": )" + std::to_string(50 + i) + R"(, "name": "FitEffect)" + std::to_string(i) +
                   R"(", "active": false})";
        effectIds += (effectIds.empty() ? "" : ",") + std::to_string(50 + i);
    }
    // One camera, 20 up and pitched 90 degrees down, serves as both the picking and the drag
    // camera, so Screen can be used for presses and for drag targets alike. The tap list stays
    // empty in drag mode.
    return R"({"name": "LipstickMiniGame1", "objects": [
      {"id": 1, "name": "MiniGame1", "components": [{"type": "MiniGame1", "finishEffect": 4,
        "levelCompletedPage": 5, "levels": [)" + levelIds + R"(], "cam": 2, "dragCamera": 2,
        "useDrag": )" + (l.useDrag ? "true" : "false") + R"(, "dragPoint": 3, "helpHitCircle": 6,
        "listOfFitEffect": [)" + effectIds + R"(], "listOfLipstickToFit": [)" + (l.useDrag ? "" : tapList) + R"(],
        "shadeColor": ["#FF0000", "#00FF00"], "shadeRimColor": ["#110000", "#001100"]}]},
      {"id": 2, "name": "Camera", "transform": {"position": [0, 20, 0], "rotation": [90, 0, 0]},
       "components": [{"type": "Camera", "fieldOfView": 60}]},
      {"id": 3, "name": "DragPoint", "transform": {"position": [0, 2, 0]}},
      {"id": 4, "name": "FinishEffect", "active": false},
      {"id": 5, "name": "LevelCompleted", "active": false, "components": [{"type": "LevelCompleted"}]},
      {"id": 6, "name": "HelpHitCircle", "transform": {"position": [10000, 100000, 1000]}},
      {"id": 7, "name": "Levels", "children": [)" + levels + "]}" + effects + "]}";
}

// Counts from the last ClearEvents, which Load calls, so sounds from start-up are not included.
int Plays(const std::string& clip) {
    int n = 0;
    for (const auto& e : Mixer().plays()) n += e.clip == clip;
    return n;
}

// A test stores its levels and coins, calls Load, then acts through Fit or Carry. The helpers read
// game, so they need a loaded scene first.
class MiniGameTest : public ::testing::Test {
protected:
    Harness h;
    RecordingAnalyticsSink analytics;
    // Not owned: it points into the loaded scene, so it must be fetched again after each load and
    // not used once the scene has been left.
    MiniGame1* game = nullptr;

    void SetUp() override {
        Analytics::Use(&analytics);
        // A sound manager from an earlier scene, as the runner leaves one behind.
        GameObject* go = h.Create("SoundManager");
        // The object stays inactive until its sound table and three audio sources are filled in,
        // so the component is complete when it is switched on.
        go->SetActive(false);
        auto* sm = go->AddComponent<SoundManager>();
        sm->soundData = {{eSoundClipType::shade, AudioClip::CreateSilent("shade", 0.01f), 1.0f},
                         {eSoundClipType::girllaugh, AudioClip::CreateSilent("girllaugh", 0.01f), 1.0f},
                         {eSoundClipType::success, AudioClip::CreateSilent("success", 0.01f), 1.0f}};
        for (int i = 0; i < 3; ++i)
            sm->listOfAudioSource.push_back(h.Create("fx" + std::to_string(i), go)->AddComponent<AudioSource>());
        go->SetActive(true);
    }
    // The sink is a member of the fixture and dies with it, so it has to be unhooked first.
    void TearDown() override { Analytics::Use(nullptr); }

    // The single step lets the game start up and register itself as the instance. Events are
    // cleared after that, so the start event is gone and a test sees just what its own actions
    // cause.
    void Load(const Layout& l) {
        ASSERT_TRUE(h.LoadSceneText(MiniScene(l)));
        h.Step();
        game = dynamic_cast<MiniGame1*>(SubGameManager::instance);
        ASSERT_NE(game, nullptr);
        Mixer().ClearEvents();
        analytics.Clear();
    }
    // Find skips inactive objects; the levels not played are inactive.
    GameObject* Level(int k) {
        Transform* t = h.world().Find("Levels")->transform()->Find("Level" + std::to_string(k));
        return t ? t->gameObject() : nullptr;
    }
    GameObject* Obj(const std::string& name) {
        // The current level is searched first because the levels share the names of their pieces.
        // The scene-wide pass accepts active objects alone, which keeps it from returning the
        // Lipstick0 of a level that is not being played.
        if (Transform* t = game->currentLevel->transform()->Find(name)) return t->gameObject();
        for (GameObject* go : h.world().activeScene().AllObjects())  // a lipstick let go leaves its level
            if (go->name == name && go->activeInHierarchy()) return go;
        return nullptr;
    }
    Vector2 Screen(Vector3 world) const { return game->cam->WorldToScreenPoint(world).xy(); }
    bool ColliderOn(GameObject* go) const { return go->GetComponent<Collider>()->enabled(); }
    static bool Near(Vector3 a, Vector3 b) { return (a - b).Magnitude() < 1e-4f; }

    // Presses on the lipstick's top, then carries it so that it hangs right over `over`.
    void Carry(GameObject* lipstick, Vector3 over) {
        Vector2 s = Screen(lipstick->transform()->position() + Vector3{0, 1.5f, 0});
        h.input().PointerDown(s.x, s.y);
        h.Step();
        // The pick must have happened before the offset is read, since picking hangs the lipstick
        // on the drag point.
        ASSERT_EQ(game->dragObject.Get(), lipstick);
        const Vector3 point = game->dragPoint->transform()->position();
        const Vector3 offset = lipstick->transform()->position() - point;
        // The pointer steers the drag point, not the lipstick, so the offset is taken off the
        // target. If the lipstick hangs at x -0.1 from the point, reaching x -3 needs the point at
        // -2.9. The point's own height is used because in perspective the same x and z at another
        // height land on another pixel.
        Vector2 to = Screen({over.x - offset.x, point.y, over.z - offset.z});
        h.input().PointerMove(to.x, to.y);
        h.Step();
    }
    // Takes three frames: press, move, release. The fit is counted on return, but the lipstick is
    // still on its way to the slot.
    void Fit(int lipstick, int slot) {
        Carry(Obj("Lipstick" + std::to_string(lipstick)), Obj("Slot" + std::to_string(slot) + "Static")->transform()->position());
        h.input().PointerUp();
        h.Step();
    }
};

// The third fit of a level with totalToFill 3 laughs and starts the ending in its own frame; the page opens 2 s
// later with 200 coins, which are credited once; the fit effect pool of one runs dry after the first fit.
TEST_F(MiniGameTest, ThirdFitLaughsAndWinsTheLevel) {
    GameData::SetMiniLevel(1);
    GameData::SetGlobalMiniLevel(7);
    GameData::SetCoins(50);
    Load({});
    EXPECT_EQ(game->currentLevel->gameObject()->name, "Level1");
    for (int i = 0; i < 3; ++i) {
        GameObject* slot = Obj("Slot" + std::to_string(i) + "Static");
        GameObject* lipstick = Obj("Lipstick" + std::to_string(i));
        Fit(i, i);
        EXPECT_EQ(game->currentLevel->filled, i + 1);
        EXPECT_FALSE(ColliderOn(slot));
        EXPECT_FALSE(ColliderOn(lipstick));
        // A fitted lipstick has no parent any more, which is why Obj needs its second search.
        EXPECT_EQ(lipstick->transform()->parent(), nullptr);
        EXPECT_EQ(game->dragObject.Get(), nullptr);
        EXPECT_EQ(game->helpHitCircle->transform()->position(), MiniGame1::kOutOfSight);
        EXPECT_EQ(Plays("girllaugh"), i == 2 ? 1 : 0) << "fit " << i + 1;
        EXPECT_EQ(h.log().Contains(LogLevel::Info, "All Filled"), i == 2) << "fit " << i + 1;
        // The first fit uses up the one pooled effect, so the second and third find none and log
        // that instead.
        EXPECT_TRUE(h.log().Contains(LogLevel::Info, i == 0 ? "Effect Found" : "Effect is null"));
        h.StepSeconds(0.15);  // the 0.1 s fit has landed
        EXPECT_TRUE(Near(lipstick->transform()->position(), slot->transform()->position()));
        EXPECT_EQ(Plays("shade"), i + 1);
        // Without this, the message of the second fit would also satisfy the check for the third.
        h.log().Clear();
    }
    GameObject* effect = h.world().Find("FitEffect0");
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_EQ(effect->transform()->position(), Obj("Slot0Static")->transform()->position());

    // 0.5 s after the winning fit (0.15 s of it gone): the success sound and the finish effect.
    h.StepSeconds(0.3);
    EXPECT_EQ(Plays("success"), 0);
    // The clock now stands at 0.15 + 0.3 + 0.1 = 0.55 s after the winning fit, just past the 0.5 s
    // mark.
    h.StepSeconds(0.1);
    EXPECT_EQ(Plays("success"), 1);
    EXPECT_TRUE(game->finishEffect->activeSelf());
    EXPECT_FALSE(game->levelCompletedPage->gameObject()->activeSelf());
    // This reaches 1.95 s, just short of the page's 2 s; the next 0.1 s crosses it. The stored
    // level moves on with the page, not with the fit.
    h.StepSeconds(1.4);
    EXPECT_FALSE(game->levelCompletedPage->gameObject()->activeSelf());
    EXPECT_EQ(GameData::GetMiniLevel(), 1);
    h.StepSeconds(0.1);
    EXPECT_TRUE(game->levelCompletedPage->gameObject()->activeSelf());
    EXPECT_EQ(GameData::GetMiniLevel(), 2);
    EXPECT_EQ(GameData::GetGlobalMiniLevel(), 8);
    // The event carries the levels just played, 1 and 7, although 2 and 8 are already stored.
    EXPECT_EQ(analytics.Progressions(), std::vector<std::string>{"complete:MiniLevel1:GlobalMiniLevel7"});
    h.Step();
    EXPECT_EQ(game->levelCompletedPage->currentMoney, 200);
    EXPECT_EQ(GameData::GetCoins(), 250);

    // The page's no-thanks pays nothing more and goes back to the runner.
    game->levelCompletedPage->ButtonGetOnly();
    h.Step();
    EXPECT_EQ(h.world().activeScene().name, "Game");
    EXPECT_EQ(SubGameManager::instance, nullptr);
    EXPECT_EQ(GameData::GetCoins(), 250);
}

TEST_F(MiniGameTest, StartUpPicksTheStoredLevelAndWrapsToOne) {
    // Entry 0 is not played: a stored level from 1 to levels - 1 is used as it is, and anything
    // else becomes 1. With three entries the last index is 2, so 3 and 9 wrap, as does -2; with
    // five entries 4 still fits.
    struct Case { int levels, stored, played; } cases[] = {
        {3, 1, 1}, {3, 2, 2}, {3, 3, 1}, {3, 9, 1}, {5, 4, 4}, {3, -2, 1},
    };
    for (const Case& c : cases) {
        GameData::SetMiniLevel(c.stored);
        GameData::SetGlobalMiniLevel(4);
        Layout l;
        l.levels = c.levels;
        ASSERT_TRUE(h.LoadSceneText(MiniScene(l)));
        // Load is not used here, as it clears the analytics after the first frame and would drop
        // the start event this test reads.
        analytics.Clear();
        h.Step();
        game = dynamic_cast<MiniGame1*>(SubGameManager::instance);
        ASSERT_NE(game, nullptr);
        // The wrapped level is also written back to the store.
        EXPECT_EQ(GameData::GetMiniLevel(), c.played) << "stored " << c.stored;
        for (int k = 0; k < c.levels; ++k)
            EXPECT_EQ(Level(k)->activeSelf(), k == c.played)
                << "stored " << c.stored << ", level " << k;
        EXPECT_EQ(game->currentLevel->gameObject()->name, "Level" + std::to_string(c.played));
        // The start event names the level as stored, before the wrap.
        EXPECT_EQ(analytics.Progressions(),
                  std::vector<std::string>{"start:MiniLevel" + std::to_string(c.stored) + ":GlobalMiniLevel4"});
    }
}

// A lipstick let go where no open slot is under it goes back to where it was picked up, ready to be picked again.
TEST_F(MiniGameTest, ReleaseAwayFromAnOpenSlotReturnsTheLipstick) {
    struct Case { const char* what; bool overFilledSlot; } cases[] = {{"away from any slot", false},
                                                                      {"over a filled slot", true}};
    for (const Case& c : cases) {
        GameData::SetMiniLevel(1);
        Load({});
        if (c.overFilledSlot) Fit(0, 0);
        GameObject* lipstick = Obj("Lipstick1");
        const Vector3 start = lipstick->transform()->position();
        // The origin lies between the slot row at z 3 and the lipstick row at z -3, so no collider
        // is under it. A filled slot has its collider switched off and no longer counts as open.
        const Vector3 over = c.overFilledSlot ? Obj("Slot0Static")->transform()->position() : Vector3{0, 0, 0};
        Carry(lipstick, over);
        EXPECT_EQ(lipstick->transform()->parent(), game->dragPoint->transform()) << c.what;
        // Picked up, the lipstick hangs level with the drag point.
        EXPECT_FLOAT_EQ(lipstick->transform()->localPosition().y, 0.0f);
        EXPECT_EQ(game->helpHitCircle->transform()->position(), MiniGame1::kOutOfSight) << c.what;
        h.input().PointerUp();
        h.Step();
        EXPECT_TRUE(Near(lipstick->transform()->position(), start)) << c.what;
        // It returns to its old place in the world but not to its old parent.
        EXPECT_EQ(lipstick->transform()->parent(), nullptr);
        EXPECT_TRUE(ColliderOn(lipstick));
        EXPECT_EQ(game->dragObject.Get(), nullptr);
        EXPECT_EQ(game->currentLevel->filled, c.overFilledSlot ? 1 : 0) << c.what;
        // It can be picked up and fitted after all.
        Carry(lipstick, Obj("Slot2Static")->transform()->position());
        EXPECT_TRUE(Near(game->helpHitCircle->transform()->position(),
                         Obj("Slot2Static")->transform()->position() + Vector3{0, 0.01f, 0}));
        h.input().PointerUp();
        h.Step();
        EXPECT_EQ(game->currentLevel->filled, c.overFilledSlot ? 2 : 1) << c.what;
    }
}

// With more slots than the total, every fit from the total on starts the ending again: each ending advances the
// stored levels, while the page (opened once) credits its coins once.
TEST_F(MiniGameTest, FitsBeyondTheTotalStartTheEndingAgain) {
    GameData::SetMiniLevel(1);
    GameData::SetGlobalMiniLevel(1);
    GameData::SetCoins(0);
    Layout l;
    // The stored level climbs from 1 to 4 here, and five entries keep it inside the list.
    l.levels = 5;
    l.totalToFill = 2;
    l.slots = l.lipsticks = 4;
    Load(l);
    Fit(0, 0);
    Fit(1, 1);
    Fit(2, 2);
    // The second and the third fit each reach the total of 2, so two endings are running at once.
    EXPECT_EQ(h.log().Count(LogLevel::Info, "All Filled"), 2);
    // Longer than the 2 s an ending takes, so the first two are over before the last fit starts a
    // third.
    h.StepSeconds(3.0);
    Fit(3, 3);
    EXPECT_EQ(h.log().Count(LogLevel::Info, "All Filled"), 3);
    h.StepSeconds(3.0);
    EXPECT_EQ(GameData::GetMiniLevel(), 4);
    EXPECT_EQ(GameData::GetGlobalMiniLevel(), 4);
    EXPECT_EQ(analytics.Progressions(), (std::vector<std::string>{"complete:MiniLevel1:GlobalMiniLevel1",
                                                                  "complete:MiniLevel2:GlobalMiniLevel2",
                                                                  "complete:MiniLevel3:GlobalMiniLevel3"}));
    EXPECT_EQ(Plays("success"), 3);
    EXPECT_EQ(GameData::GetCoins(), 200);
}

// Tap mode sends the next listed lipstick into each slot tapped, turned to the slot, and never ends the level.
TEST_F(MiniGameTest, TapModeFitsLipsticksInOrderAndNeverEnds) {
    GameData::SetMiniLevel(1);
    Layout l;
    l.useDrag = false;
    // One slot more than there are lipsticks, so the last tap finds the list empty.
    l.slots = 4;
    // A single counted fit would end the level, so the checks at the end show that taps are not
    // counted.
    l.totalToFill = 1;
    Load(l);
    ASSERT_EQ(game->listOfLipstickToFit.size(), 3u);
    // Copied up front because the game removes entries from its list as it uses them.
    std::vector<Ref<GameObject>> order = game->listOfLipstickToFit;
    for (int i = 0; i < 4; ++i) {
        // Slots are tapped from last to first, so Lipstick0 belongs in Slot3. Pairing by matching
        // number would fail the check.
        GameObject* slot = Obj("Slot" + std::to_string(3 - i) + "Static");
        Vector2 s = Screen(slot->transform()->position() + Vector3{0, 0.4f, 0});
        h.input().PointerDown(s.x, s.y);
        h.Step();
        h.input().PointerUp();
        h.Step();
        EXPECT_TRUE(h.log().Contains(LogLevel::Info, "Hitted " + slot->name));
        // Leaves 2, 1 and 0 after the first three taps; the fourth would give -1, which is held at
        // 0.
        EXPECT_EQ(game->listOfLipstickToFit.size(), static_cast<size_t>(std::max(2 - i, 0)));
        EXPECT_EQ(ColliderOn(slot), i == 3) << "a slot tapped with no lipstick left stays open";
        h.StepSeconds(0.6);
        if (i < 3) {
            GameObject* lipstick = order[static_cast<size_t>(i)].Get();
            EXPECT_TRUE(Near(lipstick->transform()->position(), slot->transform()->position()));
            EXPECT_NEAR(lipstick->transform()->eulerAngles().y, 30.0f, 1e-3f);
            EXPECT_FALSE(ColliderOn(lipstick));
        }
    }
    EXPECT_EQ(h.log().Count(LogLevel::Info, "List of Effect"), 3);
    EXPECT_EQ(Plays("shade"), 0);
    h.StepSeconds(5.0);
    EXPECT_EQ(game->currentLevel->filled, 0);
    EXPECT_FALSE(h.log().Contains(LogLevel::Info, "All Filled"));
    EXPECT_FALSE(game->levelCompletedPage->gameObject()->activeSelf());
    EXPECT_EQ(GameData::GetMiniLevel(), 1);
}

// Lipstick models take their colours from the mini game's tables, on their own material copies.
TEST_F(MiniGameTest, LipstickModelsTakeTheMiniGamesShades) {
    // A plain SubGameManager is enough here, since the models need just its two colour tables.
    ASSERT_TRUE(h.LoadSceneText(R"({"name": "LipstickMiniGame1", "objects": [
      {"id": 1, "name": "MiniGame1", "components": [{"type": "SubGameManager",
        "shadeColor": ["#FF0000", "#00FF00"], "shadeRimColor": ["#110000", "#001100"]}]},
      {"id": 2, "name": "Lipstick", "components": [{"type": "MiniGameLipstick", "renShade": [3, 4], "currentShadeId": 1}],
       "children": [
         {"id": 3, "name": "A", "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "materials": ["TrackFloor"]}]},
         {"id": 4, "name": "B", "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "materials": ["TrackFloor"]}]}]},
      {"id": 5, "name": "Other", "components": [{"type": "MiniGameLipstick", "renShade": [6], "currentShadeId": 2}],
       "children": [{"id": 6, "name": "C", "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "materials": ["TrackFloor"]}]}]}]})"));
    h.Step();
    for (const char* path : {"Lipstick/A", "Lipstick/B"}) {
        Material* m = h.world().Find(path)->GetComponent<Renderer>()->material();
        // Shade id 1 picks the second row of each table: #00FF00 for the colour and #001100 for
        // the rim, whose green is 17 / 255.
        EXPECT_EQ(m->GetColor("_Color"), (Color{0, 1, 0, 1})) << path;
        EXPECT_EQ(m->GetColor("_V_CW_Rim_Color"), (Color{0, 0x11 / 255.0f, 0, 1})) << path;
    }
    // One past the end of the table reads its last row.
    EXPECT_EQ(h.world().Find("Other/C")->GetComponent<Renderer>()->material()->GetColor("_Color"), (Color{0, 1, 0, 1}));
}

}  // namespace
