/*
 * Builds a mountain of numbered boxes from a small JSON scene and checks its layout, its colours
 * and the climb that turns money into boxes. Load puts the scene into the Harness, runs one frame
 * and picks up the mountain through EndMountain::instance. A climb starts either through the
 * runner's trigger handler or by setting till and startIt on the mountain. The tests then step
 * simulated time and compare positions, animator states and camera distance with values worked out
 * from the box index.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/GameManager.h"
#include "platform/assets/Material.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/motion/Animator.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "runner/EndMountain.h"
#include "runner/Player.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// A mountain of `boxes` boxes at z = 20 whose box animator goes Idle -> Action or Finished on the triggers.
std::string Scene(int boxes) {
    return R"({"name": "Game", "objects": [
      {"id": 1, "name": "GameManager", "components": [{"type": "GameManager", "CurrentPlayer": 31, "cam": 2,
        "modeindex": 3}]},
      {"id": 2, "name": "Main Camera", "transform": {"position": [0, 6, -10]}, "components": [{"type": "Camera"}]},
      {"id": 30, "name": "PlayerRoot", "children": [
        {"id": 31, "name": "Player", "components": [{"type": "Player", "cam": 2}]}]},
      {"id": 40, "name": "Mountain", "components": [{"type": "EndMountain", "prefabBox": 41, "prefabMoney": 50,
        "noOfBox": )" + std::to_string(boxes) + R"(, "cam": 2, "point": 51,
        "colorData": [{"range": [0, 4.5], "color": ["#FF0000", "#00FF00"]}]}],
       "children": [
        {"id": 41, "name": "Box", "active": false, "transform": {"position": [0, 0, 20]},
         "components": [{"type": "Animator", "controller": {
           "parameters": [{"name": "Action", "type": "Trigger"}, {"name": "Finished", "type": "Trigger"}],
           "defaultState": "Idle", "states": [{"name": "Idle"}, {"name": "Action"}, {"name": "Finished"}],
           "transitions": [{"from": "Idle", "to": "Action", "conditions": [{"parameter": "Action", "mode": "If"}]},
                           {"from": "Idle", "to": "Finished", "conditions": [{"parameter": "Finished", "mode": "If"}]}]}}],
         "children": [{"id": 42, "name": "text", "components": [{"type": "TextMesh"}]},
                      {"id": 43, "name": "textShadow", "components": [{"type": "TextMesh"}]},
                      {"id": 44, "name": "Cube", "components": [{"type": "MeshRenderer", "materials": ["MountainBox"]}]}]},
        {"id": 50, "name": "Money", "active": false},
        {"id": 51, "name": "CameraGoal"}]}]})";
}

class EndMountainTest : public ::testing::Test {
protected:
    // ASSERT macros need a function that returns void, so the result goes into the mountain
    // member. Calling it again replaces the scene, and pointers into the earlier one must not be
    // used after that.
    void Load(int boxes = 20) {
        ASSERT_TRUE(h.LoadSceneText(Scene(boxes)));
        h.Step();
        mountain = EndMountain::instance;
        ASSERT_NE(mountain, nullptr);
    }
    // Counts direct children whose name begins with "Money" and that are active. The scene's own
    // Money object matches the prefix too, but it is inactive and so stays out of the count.
    int MoneyProps() {
        int n = 0;
        for (Transform* c : mountain->transform()->children())
            if (c->gameObject()->name.rfind("Money", 0) == 0 && c->gameObject()->activeSelf()) ++n;
        return n;
    }
    Harness h;
    EndMountain* mountain = nullptr;
};

TEST_F(EndMountainTest, BuildsNumberedAlternatingBoxes) {
    Load();
    ASSERT_EQ(mountain->listOfBoxes.size(), 20u);
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, white{1, 1, 1, 1};
    // Indices 0 and 1 cover both colours, 4 is the last box inside the range, 5 the first outside
    // it, and 19 the top box.
    for (int i : {0, 1, 4, 5, 19}) {
        const MountainContent& box = mountain->listOfBoxes[static_cast<size_t>(i)];
        // Labels count in tens from the bottom, so box 0 reads "10" and box 19 reads "200".
        EXPECT_EQ(box.text->text, std::to_string(10 * (i + 1)));
        EXPECT_EQ(box.textShadow->text, box.text->text);
        // Boxes are stacked 0.7 apart from height 0, which puts box 19 at 13.3, while z stays at
        // the prefab's 20.
        EXPECT_NEAR(box.box->transform()->position().y, 0.7f * static_cast<float>(i), 1e-5f);
        EXPECT_FLOAT_EQ(box.box->transform()->position().z, 20.0f);
        EXPECT_TRUE(box.box->activeSelf());
        // The range (0, 4.5) holds boxes 0 to 4; later boxes are in no range and stay white.
        Color expected = i > 4 ? white : (i % 2 == 0 ? red : green);
        EXPECT_EQ(box.ren->material()->color(), expected) << "box " << i;
    }
    // The second argument is the one held against the range. 3 lies inside it, while 99 lies in no
    // range and gives white even though the first argument is 0.
    EXPECT_EQ(mountain->GetColor(1, 3), green);
    EXPECT_EQ(mountain->GetColor(0, 99), white);
}

TEST_F(EndMountainTest, ClimbsOneBoxPerTenOfMoney) {
    struct Case { int money; int climbed; };
    // 57 drops its remainder and climbs 5, 10 is the smallest amount that climbs, 9 and 0 climb
    // nothing, and 500 would pay for 50 boxes but runs out of mountain at 20.
    for (Case c : {Case{57, 5}, Case{10, 1}, Case{9, 0}, Case{0, 0}, Case{500, 20}}) {
        Load();
        GameManager* gm = GameManager::instance;
        gm->currentMoney = c.money;
        GameObject* endPoint = h.Create("EndPoint");
        auto* volume = endPoint->AddComponent<BoxCollider>();
        // The handler is called directly, so the test needs no physics contact between the runner
        // and the volume.
        gm->CurrentPlayer->OnTriggerEnter(volume);
        EXPECT_FALSE(gm->CurrentPlayer->enabled());
        // till is not limited to the number of boxes: 500 gives 50 here although the climb ends at
        // 20.
        EXPECT_EQ(mountain->till, c.money / 10);
        h.Step();
        // No box to climb hands over at once, and the end sequence stops the camera follow.
        EXPECT_EQ(mountain->isInAction, c.climbed > 0) << c.money;
        // A box takes 0.1 s and the extra 0.05 s is margin, so five boxes get 0.55 s.
        h.StepSeconds(0.1 * c.climbed + 0.05);
        EXPECT_EQ(MoneyProps(), c.climbed) << c.money;
        for (int i = 0; i < 20; ++i) {
            Animator* anim = mountain->listOfBoxes[static_cast<size_t>(i)].anim.Get();
            // Boxes passed on the way play Action, the last one climbed plays Finished and those
            // above stay Idle. With five climbed, boxes 0 to 3 are in Action and box 4 in
            // Finished.
            const char* state = i >= c.climbed ? "Idle" : (i == c.climbed - 1 ? "Finished" : "Action");
            EXPECT_EQ(anim->currentStateName(), state) << "money " << c.money << " box " << i;
        }
        // The end sequence has begun at the finishing box, with no lipsticks applied.
        GameObject* finishing = mountain->listOfBoxes[static_cast<size_t>(c.climbed > 0 ? c.climbed - 1 : 0)].box.Get();
        Vector3 top = finishing->transform()->position();
        Vector3 runner = gm->CurrentPlayer->transform()->position();
        if (c.climbed > 0) {
            // The runner stands one box height above the finishing box and one unit in front of
            // it. For 57 money, box 4 is at height 2.8, so the runner is at 3.5 with z 19, and the
            // camera goal is at 6.8.
            EXPECT_NEAR(runner.y, top.y + 0.7f, 1e-4f);
            EXPECT_NEAR(runner.z, top.z - 1.0f, 1e-4f);
            EXPECT_NEAR(mountain->point->transform()->position().y, top.y + 4.0f, 1e-4f);
        }
        EXPECT_EQ(gm->lipstickApplied, 0);
        h.StepSeconds(2.1);
        // With nothing climbed, box 0 serves as the finishing box, so there is a money point in
        // that case too.
        EXPECT_EQ(gm->lastMoneyPoint.Get(), finishing) << c.money;
    }
}

TEST_F(EndMountainTest, CameraGlidesToTheGoalWhileClimbing) {
    Load();
    GameManager::instance->currentMoney = 30;
    // Setting till and startIt by hand starts the climb without the runner's trigger. Three boxes
    // keep it going well beyond the few frames measured here.
    mountain->till = 3;
    mountain->startIt = true;
    h.Step(2);
    Vector3 goal = mountain->point->transform()->position();
    float before = (GameManager::instance->cam->transform()->position() - goal).Magnitude();
    h.Step(3);  // the goal holds for 0.1 s per box
    // The ratio below means something only if the goal stood still. Two frames plus three make
    // about 0.083 s, which is still within the first box's 0.1 s.
    ASSERT_EQ(mountain->point->transform()->position(), goal);
    float after = (GameManager::instance->cam->transform()->position() - goal).Magnitude();
    // A frame closes 12 / 60 = 0.2 of the remaining gap and leaves 0.8 of it, so three frames
    // leave 0.512 of the starting distance.
    EXPECT_NEAR(after, before * 0.8f * 0.8f * 0.8f, before * 1e-3f);  // 12 per second at 1/60 s
}

}  // namespace
