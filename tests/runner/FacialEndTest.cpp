/*
 * Exercises the face at the end of a run by handing colliders straight to
 * FacialEnd::OnObjectTrigger, with no physics or running involved. SetUp loads a scene with a
 * runner, a face and two trigger zones, and Carry gives the runner a line of lipsticks. Tests send
 * in the lipsticks first and then, where the ending matters, the runner, whose arrival lets the
 * game manager's end sequence begin once the lipsticks are applied. Between calls they step
 * simulated time and check the time scale, the lips' colour, the counter and the runner's money
 * tag.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/GameManager.h"
#include "game/ScreenFollow.h"
#include "platform/assets/Assets.h"
#include "platform/assets/Material.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Text.h"
#include "runner/CollactableData.h"
#include "runner/FacialController.h"
#include "runner/FacialEnd.h"
#include "runner/Player.h"
#include "runner/machines/TriggerMachine.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

class FacialEndTest : public ::testing::Test {
protected:
    Harness h;
    GameManager* gm = nullptr;
    Player* player = nullptr;
    FacialEnd* face = nullptr;
    FacialController* controller = nullptr;
    // Both zones report to the same face and differ only in actionId: this one is "Apply", the
    // other "Enable".
    TriggerMachine* apply = nullptr;
    TriggerMachine* other = nullptr;
    MeshRenderer* faceRenderer = nullptr;
    // Raw pointers into the current scene, in carrying order. SetUp does not empty the list, so a
    // test that loads a second scene has to clear it first or it would hold lipsticks from the old
    // one.
    std::vector<CollactableData*> items;

    // Runs before each test, and some tests call it again to start the next case with a new scene,
    // runner and face.
    void SetUp() override {
        ASSERT_TRUE(h.LoadSceneText(R"({"name": "Game", "objects": [
          {"id": 1, "name": "GameManager", "components": [{"type": "GameManager", "CurrentPlayer": 31, "modeindex": 3,
            "shadeColor": ["#FF0000", "#00FF00", "#0000FF"], "shadeRimColor": ["#110000", "#001100", "#000011"]}]},
          {"id": 30, "name": "PlayerRoot", "children": [
            {"id": 31, "name": "Player", "components": [{"type": "BoxCollider"}, {"type": "Player"}]}]},
          {"id": 40, "name": "Face", "transform": {"position": [0, 0, 50]},
           "components": [{"type": "FacialEnd", "lipstickPoint": 41, "lipsEffect": 42, "textX": 43,
                           "pointToLoadMoney": 44, "facialController": 45, "finishEffect": 46}],
           "children": [{"id": 41, "name": "Lips", "transform": {"position": [0, 2, 1], "rotation": [0, 0, 90]}},
                        {"id": 42, "name": "LipsEffect", "active": false},
                        {"id": 43, "name": "TextX", "components": [{"type": "Text"}]},
                        {"id": 44, "name": "MoneyPoint"},
                        {"id": 45, "name": "Head", "components": [{"type": "MeshRenderer"},
                          {"type": "FacialController", "ren": 45, "facialEnd": 40, "matNo": 1, "routineSpeed": 0.2}]},
                        {"id": 46, "name": "Finish", "active": false},
                        {"id": 47, "name": "ApplyZone", "components": [{"type": "TriggerMachine", "machine": 40, "actionId": "Apply"}]},
                        {"id": 48, "name": "OtherZone", "components": [{"type": "TriggerMachine", "machine": 40, "actionId": "Enable"}]}]}]})"));
        // The scene gives the head no materials, and its matNo of 1 selects the second slot, so
        // two separate ones are put in before the first frame runs.
        h.world().Find("Face/Head")->GetComponent<MeshRenderer>()->SetSharedMaterials(
            {std::make_shared<Material>(), std::make_shared<Material>()});
        h.Step();
        gm = GameManager::instance;
        player = gm->CurrentPlayer.Get();
        face = FacialEnd::instance;
        ASSERT_NE(face, nullptr);
        controller = face->facialController.Get();
        faceRenderer = h.world().Find("Face/Head")->GetComponent<MeshRenderer>();
        apply = h.world().Find("Face/ApplyZone")->GetComponent<TriggerMachine>();
        other = h.world().Find("Face/OtherZone")->GetComponent<TriggerMachine>();
        // The flag is set directly, so the game counts as started without a tap.
        gm->gameStart = true;
    }
    // n carried lipsticks, the first `shaded` of them with shade 2, in a line before the face.
    void Carry(int n, int shaded = 0) {
        // Lipsticks stand 0.6 apart from z = 40, so the third is at 41.2, well short of the face
        // at 50. They are marked attached and added to collectedItems by hand, which skips the
        // pick-up. A shade id of -1 means no shade.
        for (int i = 0; i < n; ++i) {
            GameObject* go = h.Create("Lipstick" + std::to_string(i));
            go->transform()->SetPosition({0, 0, 40.0f + 0.6f * static_cast<float>(i)});
            go->AddComponent<BoxCollider>()->SetIsTrigger(true);
            auto* item = go->AddComponent<CollactableData>();
            item->isAttached = true;
            item->id = i;
            item->currentShadeId = i < shaded ? 2 : -1;
            player->collectedItems.push_back(item);
            items.push_back(item);
        }
    }
    // Looks up by the base type, so it finds the BoxCollider of a lipstick or of the runner alike.
    Collider* ColliderOf(Component* c) { return c->gameObject()->GetComponent<Collider>(); }
    // Slot 1 matches the matNo given to the FacialController in the scene.
    Color Lips() { return faceRenderer->materials()[1]->color(); }
};

// The number still to come includes the lipstick just entering. With ten carried, entries 0 to 4
// see 10 down to 6 and run at scale 5, while entry 5 sees 5 and drops to 1. With six, only the
// first entry hurries.
TEST_F(FacialEndTest, TimeHurriesOnlyWhileSixOrMoreAreStillToCome) {
    struct Case { int carried; std::vector<float> scales; };
    for (const Case& c : {Case{4, {1, 1, 1, 1}}, Case{10, {5, 5, 5, 5, 5, 1, 1, 1, 1, 1}}, Case{6, {5, 1, 1, 1, 1, 1}}}) {
        SetUp();
        Carry(c.carried);
        for (int i = 0; i < c.carried; ++i) {
            face->OnObjectTrigger(ColliderOf(items[static_cast<size_t>(i)]), apply);
            EXPECT_FLOAT_EQ(Time::timeScale(), c.scales[static_cast<size_t>(i)]) << c.carried << " carried, entry " << i;
        }
        // The runner's own arrival leaves time at normal speed and disables the Player, whatever
        // number was carried.
        face->OnObjectTrigger(ColliderOf(player), apply);
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
        EXPECT_FALSE(player->enabled());
        items.clear();
    }
}

TEST_F(FacialEndTest, LipsticksFlyOneAtATimeAndColourTheLipsWithTheirShade) {
    Carry(3, 1);  // the first has shade 2, the others none
    face->OnObjectTrigger(ColliderOf(items[0]), other);  // another zone: ignored
    EXPECT_TRUE(face->listOfLipsticks.empty());
    GameObject* stranger = h.Create("Stranger");
    face->OnObjectTrigger(stranger->AddComponent<BoxCollider>(), apply);  // neither a lipstick nor the runner
    EXPECT_TRUE(face->listOfLipsticks.empty());

    // All three enter before a frame has run, so they queue up and the order of entry decides the
    // order of flight.
    for (CollactableData* item : items) face->OnObjectTrigger(ColliderOf(item), apply);
    face->OnObjectTrigger(ColliderOf(items[1]), apply);  // back in the zone: counted once
    EXPECT_EQ(face->currentLipstic(), 3);
    EXPECT_EQ(face->listOfLipsticks.size(), 3u);
    const Vector3 waiting = items[1]->transform()->position();
    // A single frame is enough to launch the first lipstick: the line is stopped, its
    // CollactableData is disabled and it has left its place.
    h.Step();
    EXPECT_TRUE(gm->globalStop);
    EXPECT_FALSE(items[0]->enabled());
    EXPECT_NE(items[0]->transform()->position(), (Vector3{0, 0, 40}));
    EXPECT_EQ(items[1]->transform()->position(), waiting);  // only one on its way; the next waits where it entered
    EXPECT_EQ(face->textX->text, "");   // counted when it reaches the lips, not on entry
    // With the frame above this makes about 0.47 s, and the first lipstick is still in flight. The
    // next 0.1 s brings it to the lips, so the two checks bracket the flight time.
    h.StepSeconds(0.45);
    EXPECT_EQ(face->currentX(), 0);
    EXPECT_EQ(items[1]->transform()->position(), waiting);
    h.StepSeconds(0.1);
    EXPECT_EQ(face->textX->text, "1X");
    EXPECT_TRUE(face->lipsEffect->activeSelf());
    EXPECT_FALSE(items[0]->gameObject()->activeSelf());
    // Shade 2 is the third entry of the game manager's shadeColor, #0000FF.
    EXPECT_EQ(Lips(), (Color{0, 0, 1, 1}));
    // The line stays frozen until the pause after the application ends.
    h.StepSeconds(0.1);
    EXPECT_TRUE(gm->globalStop);

    // Leaves time for the two remaining flights and their pauses, after which the line is
    // released.
    h.StepSeconds(2.0);
    EXPECT_EQ(face->textX->text, "3X");
    EXPECT_EQ(Lips(), (Color{0, 0, 1, 1}));  // unshaded lipsticks leave the lips as they are
    EXPECT_FALSE(gm->globalStop);
    for (CollactableData* item : items) EXPECT_FALSE(item->gameObject()->activeSelf());
}

// From the following camera the runner's money tag would cover the lips: while they take the lipsticks it stands
// aside, at the face's offset, and it is back over the runner for the payout.
TEST_F(FacialEndTest, MoneyTagStandsAsideWhileTheLipsTakeTheLipsticks) {
    GameObject* tag = h.Create("MoneyTag");
    auto* follow = tag->AddComponent<ScreenFollow>();
    follow->target = player->transform();
    // The offset at rest is directly above the runner, and the other one is 1.8 to the side and
    // slightly lower.
    const Vector3 rest{0, 3.4f, 0}, aside{1.8f, 3.0f, 0};
    follow->worldOffset = rest;
    player->moneyTag = tag;
    face->moneyTagOffset = aside;
    Carry(3);
    for (CollactableData* item : items) face->OnObjectTrigger(ColliderOf(item), apply);
    EXPECT_EQ(follow->worldOffset, rest) << "it moves when the runner arrives, not before";
    face->OnObjectTrigger(ColliderOf(player), apply);
    // The tag glides rather than jumps, and 0.4 s is enough for it to arrive in either direction.
    h.StepSeconds(0.4);
    ASSERT_FALSE(gm->endSequenceStarted()) << "three lipsticks take longer than the tag's move";
    EXPECT_NEAR(follow->worldOffset.x, aside.x, 1e-4f);
    EXPECT_NEAR(follow->worldOffset.y, aside.y, 1e-4f);
    // The start of the end sequence depends on how many lipsticks are queued, so the test polls
    // for it. The limit of 600 frames is ten seconds at 60 frames per second and keeps a stuck
    // sequence from hanging the test.
    for (int f = 0; f < 600 && !gm->endSequenceStarted(); ++f) h.Step();
    ASSERT_TRUE(gm->endSequenceStarted());
    h.StepSeconds(0.4);
    EXPECT_NEAR(follow->worldOffset.x, rest.x, 1e-4f);
    EXPECT_NEAR(follow->worldOffset.y, rest.y, 1e-4f);

    // A face without an offset leaves the tag where it is.
    items.clear();
    // The new scene brings a new face whose moneyTagOffset is not set, and the tag has to be
    // created again for the new runner.
    SetUp();
    tag = h.Create("MoneyTag");
    follow = tag->AddComponent<ScreenFollow>();
    follow->worldOffset = rest;
    player->moneyTag = tag;
    Carry(1);
    for (CollactableData* item : items) face->OnObjectTrigger(ColliderOf(item), apply);
    face->OnObjectTrigger(ColliderOf(player), apply);
    h.StepSeconds(0.4);
    EXPECT_EQ(follow->worldOffset, rest);
}

TEST_F(FacialEndTest, RunnerArrivingHandsOverWithTheLipstickCount) {
    struct Case { int carried; bool leaderboard; };
    // With nothing carried, the runner's arrival alone must still lead to the end sequence. Three
    // is the smallest count that meets the leaderboard condition checked below.
    for (Case c : {Case{0, false}, Case{3, true}}) {
        SetUp();
        Carry(c.carried);
        for (CollactableData* item : items) face->OnObjectTrigger(ColliderOf(item), apply);
        face->OnObjectTrigger(ColliderOf(player), apply);
        face->OnObjectTrigger(ColliderOf(player), apply);  // a second contact starts nothing more
        // The game manager takes over once every lipstick that arrived is on the lips.
        for (int f = 0; f < 600 && !gm->endSequenceStarted(); ++f) h.Step();
        ASSERT_TRUE(gm->endSequenceStarted());
        EXPECT_EQ(face->currentX(), c.carried);
        EXPECT_EQ(gm->lipstickApplied, c.carried);
        // The finish effect is not tied to the start of the end sequence: it is still off at this
        // point and on 2.1 s later.
        EXPECT_FALSE(face->finishEffect->activeSelf());
        h.StepSeconds(2.1);
        EXPECT_TRUE(face->finishEffect->activeSelf());
        EXPECT_EQ(gm->lipstickApplied >= 3, c.leaderboard);
        items.clear();
    }
}

TEST_F(FacialEndTest, EyesBlinkAndLipsLoopOnTheFacesBlendShapes) {
    // The scene's head has a plain MeshRenderer without blend shapes, so a skinned one is created
    // and given to the controller.
    GameObject* head = h.Create("SkinnedHead");
    auto* skin = head->AddComponent<SkinnedMeshRenderer>();
    skin->sharedMesh = Assets::LoadMesh("Face");  // the built-in face has the blink and lips shapes
    controller->skinFace = skin;
    // Start already had its chance during SetUp, before there was a skin, so it is called again by
    // hand. The blink closes the eyes at once, with shape 0 at 100, and has opened them again 0.3
    // s later.
    controller->Start();  // a blink from now, with the skin in place
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(0), 100);
    h.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(0), 0);
    controller->LoopTheFacial();
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(12), 100);
    // The scene sets routineSpeed to 0.2. At 0.25 s one interval has passed and shape 12 is back
    // at 0, and at 0.45 s a second has passed and it is at 100 again, which shows that it loops.
    h.StepSeconds(0.25);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(12), 0);
    h.StepSeconds(0.2);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(12), 100);
}

}  // namespace
