/*
 * Drives the runner through small scenes written as JSON text and checks steering, camera,
 * lipstick chain, obstacles and finish. The helper functions build the scene text, and the fixture
 * loads it, starts play and keeps pointers to the manager and the character. Most tests then step
 * simulated time until the character has run into the objects placed along z, while some call a
 * trigger handler directly to skip the approach. The distances and waits depend on each other: at
 * the default speed of 6 units a second, moving an object or changing a wait can shift which
 * contacts have happened by the time of a check.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/GameManager.h"
#include "game/SoundManager.h"
#include "painting/Kroma_PaintBetween.h"
#include "platform/assets/Material.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/motion/SplineWalker.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "runner/CollactableData.h"
#include "runner/Player.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// A loose lipstick: the root carries the data, a kinematic body and its own (disabled) trigger; the child
// tagged "Collectable" is what the runner touches.
std::string Lipstick(int id, float x, float z) {
    // The root takes `id` and the child takes `id + 1`, so ids passed in by callers must be at
    // least 2 apart; the tests use steps of 10. The "collider" reference names the root's id,
    // which ties the data to the disabled box on the root and not to the child's live one.
    std::string s = std::to_string(id);
    return R"({"id": )" + s + R"(, "name": "Lipstick)" + s + R"(", "transform": {"position": [)" + std::to_string(x) +
           ", 0, " + std::to_string(z) + R"(]},
      "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false},
                     {"type": "BoxCollider", "isTrigger": true, "size": [0.4, 1, 0.4], "enabled": false},
                     {"type": "CollactableData", "collider": )" + s + R"(}],
      "children": [{"id": )" + std::to_string(id + 1) + R"(, "name": "Trigger", "tag": "Collectable",
                    "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.4, 1, 0.4]}]}]})";
}

// The default width of 6 centred on x = 0 reaches from -3 to 3, wider than the character's bounds
// of -2 to 2, so steering cannot avoid it. The box is only 0.2 deep, which puts the moment of
// contact close to the given z.
std::string Volume(int id, const std::string& name, const std::string& tag, float x, float z, float width = 6) {
    return R"({"id": )" + std::to_string(id) + R"(, "name": ")" + name + R"(", "tag": ")" + tag +
           R"(", "transform": {"position": [)" + std::to_string(x) + ", 0, " + std::to_string(z) + R"(]},
      "components": [{"type": "BoxCollider", "isTrigger": true, "isStatic": true, "size": [)" +
           std::to_string(width) + R"(, 2, 0.2]}]})";
}

// A level in a box: manager, camera, tuning and the character under its moving parent; `extra` adds objects.
std::string Level(const std::string& extra, float forwardSpeed = 6) {
    // Numbers such as "CurrentPlayer": 31 or "cam": 2 refer to objects by id, so `extra` must not
    // reuse 1 to 3, 30 to 35, 90 or 95. It is one or more objects joined by commas, without a
    // leading comma, because the separator is added at the end only when there is something to
    // append. The character starts inactive below PlayerRoot.
    return R"({"name": "Game", "objects": [
      {"id": 1, "name": "GameManager", "components": [{"type": "GameManager", "CurrentPlayer": 31, "cam": 2,
        "modeindex": 3, "effectObstacleHit": [90], "brush": 95,
        "shadeColor": ["#FF0000", "#00FF00", "#0000FF"], "shadeRimColor": ["#110000", "#001100", "#000011"]}]},
      {"id": 2, "name": "Main Camera", "transform": {"position": [0, 6, -10]}, "components": [{"type": "Camera"}]},
      {"id": 3, "name": "Tuning", "components": [{"type": "PlayerFeatureScriptable", "forwardSpeed": )" +
           std::to_string(forwardSpeed) + R"(, "leftRightSpeed": 10, "touchSensitivity": 0.1}]},
      {"id": 30, "name": "PlayerRoot", "children": [
        {"id": 31, "name": "Player", "active": false,
         "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false},
                        {"type": "BoxCollider", "size": [0.6, 1, 0.6]},
                        {"type": "Player", "playerFeature": 3, "cam": 2, "boundaryX": [-2, 2],
                         "textCurrentMoney": 32, "renShade": [33, 34], "retryButton": 35}],
         "children": [{"id": 32, "name": "MoneyTag", "components": [{"type": "Text"}]},
                      {"id": 33, "name": "Shape0", "components": [{"type": "MeshRenderer"}]},
                      {"id": 34, "name": "Shape1", "active": false, "components": [{"type": "MeshRenderer"}]}]}]},
      {"id": 35, "name": "Retry", "active": false},
      {"id": 90, "name": "ObstacleHit", "active": false},
      {"id": 95, "name": "Brush", "components": [{"type": "Kroma_PaintBetween"}]})" +
           (extra.empty() ? "" : ",\n" + extra) + "]}";
}

class RunnerTest : public ::testing::Test {
protected:
    // Has to run first in a test, since `gm` and `player` are null until then. The scene gets one
    // step before the manager is read and another after the tap, so a test begins with the run
    // already under way. It returns void because the ASSERT macros need that.
    void Load(const std::string& extra, float forwardSpeed = 6) {
        ASSERT_TRUE(h.LoadSceneText(Level(extra, forwardSpeed)));
        h.Step();
        gm = GameManager::instance;
        ASSERT_NE(gm, nullptr);
        player = gm->CurrentPlayer.Get();
        ASSERT_NE(player, nullptr);
        gm->TapToPlay();
        h.Step();
    }
    // Gives null for a deactivated object as well as for a missing one, which the obstacle test
    // relies on to see that a bump is gone.
    GameObject* Find(const std::string& name) { return h.world().Find(name); }
    CollactableData* Item(const std::string& name) { return Find(name)->GetComponent<CollactableData>(); }
    float PlayerX() { return player->transform()->position().x; }
    float CamX() { return gm->cam->transform()->position().x; }
    // Holds the pointer and drags it sideways by `pixels` each frame.
    void Drag(float pixels, int frames) {
        // A drag begins at pixel 270 and ends at 270 + pixels * frames, so Drag(40, 4) stops at
        // 430. The pointer is still down on return, and a test that wants a release must call
        // PointerUp itself.
        h.input().PointerDown(270, 300);
        float x = 270;
        for (int i = 0; i < frames; ++i) {
            x += pixels;
            h.input().PointerMove(x, 300);
            h.Step();
        }
    }

    // The harness is the fixture's own, so a test starts with a fresh one. The two raw pointers
    // below own nothing and refer to objects of the loaded scene.
    Harness h;
    GameManager* gm = nullptr;
    Player* player = nullptr;
};

TEST_F(RunnerTest, SteeringFollowsTheDragWithinTheBoundsAndTheCameraOnlyWhileHeld) {
    Load("");
    Transform* cam = gm->cam->transform();
    float z0 = player->transform()->position().z, camZ0 = cam->position().z;
    h.Step(60);
    // No drag: both run forward at the tuning's speed, sideways nothing moves.
    EXPECT_FLOAT_EQ(PlayerX(), 0);
    EXPECT_FLOAT_EQ(CamX(), 0);
    // Sixty steps make about one second, so speed 6 gives 6 units. One frame is worth 0.1, and the
    // tolerance of 0.15 allows for a single frame of difference.
    EXPECT_NEAR(player->transform()->position().z - z0, 6.0f, 0.15f);
    EXPECT_NEAR(cam->position().z - camZ0, 6.0f, 0.15f);

    // A far drag stops the target at the right bound and the character eases to it; the camera heads for the
    // right lane (x = 1) once the character is past 0.7.
    Drag(200, 60);
    // The pointer has gone to 270 + 200 * 60 = 12270, far beyond what the lane needs, yet the
    // target is exactly the upper value of `boundaryX`.
    EXPECT_FLOAT_EQ(player->currentPos().x, 2.0f);
    EXPECT_NEAR(PlayerX(), 2.0f, 1e-3f);
    EXPECT_GT(CamX(), 0.5f);
    EXPECT_LT(CamX(), 1.0f + 1e-4f);

    // Released: the camera's x stays where it is.
    h.input().PointerUp();
    float camReleased = CamX();
    h.Step(30);
    EXPECT_FLOAT_EQ(CamX(), camReleased);
    EXPECT_NEAR(PlayerX(), 2.0f, 1e-3f);
}

TEST_F(RunnerTest, CameraLaneFollowsTheCharactersSide) {
    // Forward speed 0 keeps the run in place, so only sideways movement is left to observe.
    Load("", 0);
    struct Case { float characterX; float lane; };
    // 0.8 is past the 0.7 threshold and gives lane 1, 0.5 falls short and gives the middle, and
    // -0.8 mirrors the first. The camera is put back at x = 0.3 for each case, so that it has to
    // travel even to reach lane 0.
    for (Case c : {Case{0.8f, 1.0f}, Case{0.5f, 0.0f}, Case{-0.8f, -1.0f}}) {
        player->transform()->SetLocalPosition({c.characterX, 0, 0});
        gm->cam->transform()->SetPosition({0.3f, 6, -10});
        // Held without movement: the target is the character's own x, the camera eases toward the lane.
        h.input().PointerDown(270, 300);
        h.Step(120);
        h.input().PointerUp();
        h.Step();
        EXPECT_NEAR(CamX(), c.lane, 1e-2f) << "character at " << c.characterX;
        EXPECT_NEAR(PlayerX(), c.characterX, 1e-4f);
    }
}

TEST_F(RunnerTest, CollectedLipsticksLineUpAheadAndSwingAfterASteer) {
    Load(Lipstick(100, 0, 3) + "," + Lipstick(110, 0, 5) + "," + Lipstick(120, 0, 7));
    // 1.6 seconds at speed 6 cover about 9.6 units, past the last lipstick at z = 7.
    h.StepSeconds(1.6);
    ASSERT_EQ(player->collectedItems.size(), 3u);
    EXPECT_EQ(gm->currentMoney, 3);
    EXPECT_EQ(player->textCurrentMoney->text, "3");
    // Run on for a while: in the parent's frame the chain settles at 0.6 spacing ahead of the character.
    h.StepSeconds(1.0);
    float z = player->transform()->position().z;
    for (int i = 0; i < 3; ++i) {
        CollactableData* item = player->collectedItems[static_cast<size_t>(i)].Get();
        // The id is the item's index in the chain. Item 0 sits at the character's own z, item 1 is
        // 0.6 ahead and item 2 is 1.2 ahead.
        EXPECT_EQ(item->id, i);
        EXPECT_TRUE(item->isAttached);
        EXPECT_EQ(item->gameObject()->tag, "Untagged");
        EXPECT_NEAR(item->transform()->position().z, z + 0.6f * static_cast<float>(i), 2e-3f) << "item " << i;
        EXPECT_NEAR(item->transform()->position().x, 0.0f, 1e-4f);
    }
    EXPECT_EQ(player->collectedItems[1]->objectToFollow.Get(), player->collectedItems[0]->gameObject());

    // A steer to the right: the first keeps up, each later one lags more.
    Drag(40, 4);
    // Read only four frames into the steer, while the lag still shows. After the release, two
    // seconds are enough for the last item to catch up with the character's x.
    float x0 = player->collectedItems[0]->transform()->position().x;
    float x1 = player->collectedItems[1]->transform()->position().x;
    float x2 = player->collectedItems[2]->transform()->position().x;
    EXPECT_NEAR(x0, PlayerX(), 1e-3f);
    EXPECT_GT(x0, x1);
    EXPECT_GT(x1, x2);
    h.input().PointerUp();
    h.StepSeconds(2.0);
    EXPECT_NEAR(player->collectedItems[2]->transform()->position().x, PlayerX(), 1e-3f);
}

TEST_F(RunnerTest, LipsticksOutsideTheCollectingModeAreOnlyDisarmed) {
    Load(Lipstick(100, 0, 2));
    // The scene starts in mode 3, so the change has to come before the character reaches the
    // lipstick at z = 2. The touch then switches off the child's trigger but adds neither an item
    // nor money.
    gm->modeindex = 1;
    h.StepSeconds(1.0);
    EXPECT_TRUE(player->collectedItems.empty());
    EXPECT_EQ(gm->currentMoney, 0);
    EXPECT_FALSE(Find("Lipstick100")->transform()->Find("Trigger")->gameObject()->GetComponent<BoxCollider>()->enabled());
}

TEST_F(RunnerTest, SmallObstacleTakesTheLastLipstickAndKillsWhenTheChainIsEmpty) {
    // Three carried, then an "Obsticadl" in the lane: the last is destroyed and the obstacle is gone.
    Load(Lipstick(100, 0, 2) + "," + Lipstick(110, 0, 3) + "," + Lipstick(120, 0, 4) + "," +
         Volume(200, "Bump", "Obsticadl", 0, 9) + "," + Volume(210, "Bump2", "Obsticadl", 0, 16));
    // After 1.2 seconds the character is near z = 7.2 with the chain's front about 1.2 ahead, just
    // short of the bump at 9. Another 0.7 seconds take it to about 11.4, past the first bump and
    // well before the second at 16.
    h.StepSeconds(1.2);
    ASSERT_EQ(player->collectedItems.size(), 3u);
    // Taken before the hit because the chain no longer has this slot afterwards. The reference
    // tests false once its object is destroyed.
    Ref<GameObject> last = player->collectedItems[2]->gameObject();
    h.StepSeconds(0.7);
    EXPECT_EQ(player->collectedItems.size(), 2u);
    EXPECT_FALSE(last);
    EXPECT_EQ(Find("Bump"), nullptr);  // deactivated
    EXPECT_EQ(gm->currentMoney, 3);  // a hit does not change the tally
    EXPECT_FALSE(player->die);
    EXPECT_TRUE(h.log().Contains("removetime"));

    // Cleared chain: the next one kills, the character turns round and stops; the retry button follows.
    player->collectedItems.clear();
    // Clearing the list only empties the chain and does not destroy the lipsticks. These 1.5
    // seconds cover about 9 units, from roughly 11.4 to beyond the bump at 16.
    h.StepSeconds(1.5);
    EXPECT_TRUE(player->die);
    float z = player->transform()->position().z;
    h.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(player->transform()->position().z, z);
    EXPECT_NEAR(player->transform()->localEulerAngles().y, 180.0f, 1e-3f);
    h.StepSeconds(1.6);
    EXPECT_TRUE(player->retryButton->activeSelf());
}

TEST_F(RunnerTest, ShadeObstacleEmptiesTheCharacterAndKnocksOffCarriedLipsticks) {
    Load(Lipstick(100, 0, 2) + "," + Lipstick(110, 0, 3) + "," + Lipstick(120, 0, 4), 6);
    h.StepSeconds(1.2);
    ASSERT_EQ(player->collectedItems.size(), 3u);
    player->EnableShadeWithColor(1, 1);
    EXPECT_EQ(player->currentShadeId(), 1);
    EXPECT_TRUE(player->renShade[1]->gameObject()->activeSelf());
    EXPECT_FALSE(player->renShade[0]->gameObject()->activeSelf());
    EXPECT_EQ(gm->currentMoney, 3);  // the character's own shade is not counted

    // The middle one touches a shade obstacle: effect, gone, and the rest close up.
    GameObject* wall = h.Create("Wall");
    // The handlers are called directly with this collider, so the wall's position plays no part
    // and its tag decides what the touch means.
    wall->tag = "ColorObstacles";
    auto* wallCollider = wall->AddComponent<BoxCollider>();
    // Both pointers are fetched before the touch, because removing the middle item shifts the
    // indices behind it: the front one moves from 2 to 1 and then follows item 0.
    CollactableData* middle = player->collectedItems[1].Get();
    CollactableData* front = player->collectedItems[2].Get();
    middle->OnTriggerEnter(wallCollider);
    EXPECT_FALSE(middle->gameObject()->activeSelf());
    EXPECT_FALSE(middle->isAttached);
    EXPECT_EQ(middle->transform()->parent(), nullptr);
    EXPECT_TRUE(gm->effectObstacleHit[0]->activeSelf());
    ASSERT_EQ(player->collectedItems.size(), 2u);
    EXPECT_EQ(front->id, 1);
    EXPECT_EQ(front->objectToFollow.Get(), player->collectedItems[0]->gameObject());
    // Gives the front item time to drop back from 1.2 to 0.6 ahead of the character, the place
    // that belongs to index 1.
    h.StepSeconds(1.5);
    EXPECT_NEAR(front->transform()->position().z, player->transform()->position().z + 0.6f, 2e-3f);

    // The character touching it loses its shade, and the tally the shade was worth... which it never had.
    player->OnTriggerEnter(wallCollider);
    EXPECT_EQ(player->currentShadeId(), -1);
    EXPECT_FALSE(player->renShade[0]->gameObject()->activeSelf());
    EXPECT_FALSE(player->renShade[1]->gameObject()->activeSelf());
    // The tally was 3 before the two touches and is 2 after both.
    EXPECT_EQ(gm->currentMoney, 2);
}

TEST_F(RunnerTest, TrackEndPullsEverythingToTheMiddleAndStopCameraFreezesTheCamera) {
    // Both markers are tagged "Untagged", so their names are what sets them apart. A width of 12
    // spans x from -6 to 6 and catches the character even at its right bound.
    Load(Lipstick(100, 0, 2) + "," + Lipstick(110, 0, 3) + "," + Volume(200, "TrackEnd", "Untagged", 0, 8, 12) +
         "," + Volume(210, "StopCamera", "Untagged", 0, 12, 12));
    h.StepSeconds(0.8);
    ASSERT_EQ(player->collectedItems.size(), 2u);
    Drag(30, 20);  // off to the right before the marker
    EXPECT_GT(PlayerX(), 1.0f);
    // The pointer stays down and far to the right during these frames, so reaching x = 0 shows
    // that the marker overrides the steering.
    for (int i = 0; i < 60; ++i) {
        h.input().PointerMove(900, 300);
        h.Step();
    }
    EXPECT_TRUE(player->isFinish);
    EXPECT_NEAR(PlayerX(), 0.0f, 1e-2f);
    for (const auto& item : player->collectedItems) EXPECT_TRUE(item->isFinish());
    h.input().PointerUp();
    h.StepSeconds(1.0);
    for (const auto& item : player->collectedItems) EXPECT_NEAR(item->transform()->position().x, 0.0f, 1e-2f);

    h.StepSeconds(0.5);
    ASSERT_TRUE(player->stopCameraMove());
    Vector3 cam = gm->cam->transform()->position();
    float z = player->transform()->position().z;
    h.StepSeconds(0.5);
    EXPECT_EQ(gm->cam->transform()->position(), cam);
    // Half a second at speed 6 is about 3 units, so the character is still running while the
    // camera stands still.
    EXPECT_GT(player->transform()->position().z, z + 2.0f);
}

TEST_F(RunnerTest, SolidObstacleKills) {
    // This box is not a trigger, unlike the volumes above. It is 4 wide in the middle of the lane
    // at z = 3, which the character reaches in about half a second with no chain in front of it.
    Load(R"({"id": 200, "name": "Wall", "tag": "Obstical", "transform": {"position": [0, 0, 3]},
            "components": [{"type": "BoxCollider", "isStatic": true, "size": [4, 2, 0.5]}]})");
    h.StepSeconds(1.0);
    EXPECT_TRUE(player->die);
}

TEST_F(RunnerTest, FinishColoursTheBrushFromTheChainAsTheWalkerProgresses) {
    Load(Lipstick(100, 0, 2) + "," + Lipstick(110, 0, 3) + R"(,
      {"id": 300, "name": "MainBody"}, {"id": 301, "name": "Pose", "transform": {"position": [0, 1, 0]}},
      {"id": 302, "name": "Walker", "components": [{"type": "SplineWalker", "enabled": false}]})");
    // The shared level text leaves these three references unset, so they must be filled in before
    // the finish is touched.
    player->mainPlayer = Find("MainBody");
    player->movetopoint = Find("Pose")->transform();
    player->splineWalker = Find("Walker")->GetComponent<SplineWalker>();
    h.StepSeconds(0.8);
    ASSERT_EQ(player->collectedItems.size(), 2u);
    const Color a{1, 0, 0, 1}, b{0, 0, 1, 1};
    // With the shade lists empty, the colour comes from the renderer added to the item itself.
    // Each item gets its own material, so setting one colour leaves the other alone. This has to
    // precede the finish touch, which gathers the colours at once.
    player->collectedItems[0]->renShade.clear();
    player->collectedItems[1]->renShade.clear();
    for (int i = 0; i < 2; ++i) {
        auto* r = player->collectedItems[static_cast<size_t>(i)]->gameObject()->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::make_shared<Material>());
        r->material()->SetColor(i == 0 ? a : b);
    }

    GameObject* finish = h.Create("FinishVolume");
    finish->tag = "Finish";
    auto* finishCollider = finish->AddComponent<BoxCollider>();
    player->OnTriggerEnter(finishCollider);
    EXPECT_TRUE(player->finish);
    // The volume is switched off by the first touch, so it cannot start the finish again.
    EXPECT_FALSE(finishCollider->enabled());
    ASSERT_EQ(player->applyColours.size(), 2u);
    EXPECT_EQ(player->collectedItems[0]->transform()->parent(), Find("MainBody")->transform());

    SplineWalker* walker = player->splineWalker.Get();
    Kroma_Brush& brush = gm->brush->Brush;
    const Color start = brush.Color;
    h.StepSeconds(1.0);
    EXPECT_FALSE(walker->enabled());  // the walker starts 1.2 s after the finish
    h.StepSeconds(0.3);
    EXPECT_TRUE(walker->enabled());
    struct Case { float progress; Color expected; };
    // Progress 0 leaves the brush as it was. The change from the first colour to the second falls
    // between 0.2 and 0.3, not halfway along, and the last colour then holds for the rest of the
    // walk.
    for (Case c : {Case{0.0f, start}, Case{0.1f, a}, Case{0.2f, a}, Case{0.3f, b}, Case{0.6f, b}, Case{0.9f, b}}) {
        walker->SetEnabled(false);  // hold the progress where the case puts it
        walker->progress = c.progress;
        // One step is enough for the brush to pick up the stored progress, even with the walker
        // disabled.
        h.Step();
        EXPECT_EQ(brush.Color, c.expected) << "progress " << c.progress;
    }
}

}  // namespace
