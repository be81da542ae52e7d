/*
 * Checks how the machines beside the track change lipsticks, the runner, the money tally and the
 * coins. Most tests load a small level from text, let the runner collect some lipsticks, build one
 * machine off the track and hand a contact to one of its zones, which passes it on to the machine.
 * The results are then read from the lipstick, the runner, the game manager, the mixer's log of
 * played clips and the stored coin count. Load has to come first, because it sets the manager and
 * runner pointers that the helpers use. The last test instead lets the whole line run through
 * machines made from templates.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/SoundManager.h"
#include "platform/assets/Material.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SilentMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/motion/AnimatorController.h"
#include "platform/motion/ParticleSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "runner/CollactableData.h"
#include "runner/Player.h"
#include "runner/machines/ArmMachine.h"
#include "runner/machines/FireMachine.h"
#include "runner/machines/GateMachine.h"
#include "runner/machines/HolderMachine.h"
#include "runner/machines/RainbowMachine.h"
#include "runner/machines/ShadeMachine.h"
#include "runner/machines/TriggerMachine.h"
#include "support/Harness.h"

namespace lip {

// Remembers every contact its volumes forward, to see the contract without any machine's own rules.
class RecordingMachine : public Machine {
    LIP_COMPONENT(RecordingMachine, Machine)
public:
    // The label is copied at the time of the contact, while the collider is a plain pointer that
    // the record does not own.
    struct Contact {
        Collider* col;
        std::string actionId;
    };
    std::vector<Contact> contacts;
    void OnObjectTrigger(Collider* col, TriggerMachine* machine) override {
        // A contact that arrives without its zone is logged as "?", so a test would fail on the
        // label rather than crash.
        contacts.push_back({col, machine ? machine->actionId : "?"});
    }
};
LIP_REGISTER_COMPONENT(RecordingMachine)

}  // namespace lip

using namespace lip;
using lip::test::Harness;

namespace {

// Same order as the shadeColor table in Level, so shade ids 0, 1 and 2 are red, green and blue.
const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

// A loose lipstick: data, kinematic body and its own disabled trigger on the root; the child tagged "Collectable"
// is what the runner touches; three tip shapes (the first shown) and a case.
std::string Lipstick(int id, float x, float z) {
    // One lipstick takes six ids in a row, from id to id + 5, so two calls need ids at least six
    // apart.
    auto n = [&](int k) { return std::to_string(id + k); };
    return R"({"id": )" + n(0) + R"(, "name": "Lipstick)" + n(0) + R"(", "transform": {"position": [)" +
           std::to_string(x) + ", 0, " + std::to_string(z) + R"(]},
      "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false},
                     {"type": "BoxCollider", "isTrigger": true, "size": [0.4, 1, 0.4], "enabled": false},
                     {"type": "CollactableData", "collider": )" + n(0) + R"(, "renShade": [)" + n(2) + "," + n(3) +
           "," + n(4) + R"(], "renHolder": [)" + n(5) + R"(]}],
      "children": [{"id": )" + n(1) + R"(, "name": "Trigger", "tag": "Collectable",
                    "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.4, 1, 0.4]}]},
                   {"id": )" + n(2) + R"(, "name": "Shape0", "components": [{"type": "MeshRenderer", "materials": ["MountainBox"]}]},
                   {"id": )" + n(3) + R"(, "name": "Shape1", "active": false, "components": [{"type": "MeshRenderer", "materials": ["MountainBox"]}]},
                   {"id": )" + n(4) + R"(, "name": "Shape2", "active": false, "components": [{"type": "MeshRenderer", "materials": ["MountainBox"]}]},
                   {"id": )" + n(5) + R"(, "name": "Case", "components": [{"type": "MeshRenderer", "materials": ["MountainBox"]}]}]})";
}

// Ids go up in tens (100, 110, 120) and the lipsticks stand one unit apart from z = 2, so three of
// them end at z = 4. More than ten would run into id 200, which the fire test gives to its loose
// lipstick. A count of zero gives an empty string.
std::string Lipsticks(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += (i ? "," : "") + Lipstick(100 + 10 * i, 0, 2.0f + static_cast<float>(i));
    return s;
}

// A level in a box: manager with the shade tables, two decorate effects and one coin batch, the camera, the
// tuning and the character under its moving parent.
std::string Level(const std::string& extra, float forwardSpeed) {
    // The numbers in here are what the tests count on: two decorate effects mean that a third
    // burst finds none left, and the rim table differs from the shade table so that a test can
    // tell which of them a rim colour came from. The last expression adds a comma only when there
    // is extra text, since the object list must not end in one.
    return R"({"name": "Game", "objects": [
      {"id": 1, "name": "GameManager", "components": [{"type": "GameManager", "CurrentPlayer": 31, "cam": 2,
        "modeindex": 3, "effectObstacleHit": [90], "effectDecorateHit": [91, 93], "listOfCurrencyAnimSale": [80],
        "shadeColor": ["#FF0000", "#00FF00", "#0000FF"], "shadeRimColor": ["#110000", "#001100", "#000011"]}]},
      {"id": 2, "name": "Main Camera", "transform": {"position": [0, 6, -10]}, "components": [{"type": "Camera"}]},
      {"id": 3, "name": "Tuning", "components": [{"type": "PlayerFeatureScriptable", "forwardSpeed": )" +
           std::to_string(forwardSpeed) + R"(, "leftRightSpeed": 10, "touchSensitivity": 0.1}]},
      {"id": 30, "name": "PlayerRoot", "children": [
        {"id": 31, "name": "Player", "active": false,
         "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false},
                        {"type": "BoxCollider", "size": [0.6, 1, 0.6]},
                        {"type": "Player", "playerFeature": 3, "cam": 2, "textCurrentMoney": 32,
                         "renShade": [33, 34], "renHolder": [36]}],
         "children": [{"id": 32, "name": "MoneyTag", "components": [{"type": "Text"}]},
                      {"id": 33, "name": "Shape0", "components": [{"type": "MeshRenderer", "materials": ["MountainBox"]}]},
                      {"id": 34, "name": "Shape1", "active": false, "components": [{"type": "MeshRenderer", "materials": ["MountainBox"]}]},
                      {"id": 36, "name": "Case", "components": [{"type": "MeshRenderer", "materials": ["MountainBox"]}]}]}]},
      {"id": 80, "name": "CoinSale", "active": false,
       "components": [{"type": "CurrencyAnimation", "listOfCurrencyImage": [81, 82], "pointToGo": 83}],
       "children": [{"id": 81, "name": "Coin0", "active": false}, {"id": 82, "name": "Coin1", "active": false},
                    {"id": 83, "name": "CoinTarget", "transform": {"position": [500, 900, 0]}}]},
      {"id": 90, "name": "ObstacleHit", "active": false},
      {"id": 91, "name": "DecorateHit0", "active": false, "components": [{"type": "ParticleSystem"}],
       "children": [{"id": 92, "name": "Sparks", "components": [{"type": "ParticleSystem"}]}]},
      {"id": 93, "name": "DecorateHit1", "active": false, "components": [{"type": "ParticleSystem"}]})" +
           (extra.empty() ? "" : ",\n" + extra) + "]}";
}

// Fixture shared by all the tests. Load may be called several times in one test; each call loads a
// fresh level and sets the manager and runner pointers again, so pointers to lipsticks or machines
// should be fetched after it.
class MachinesTest : public ::testing::Test {
protected:
    // Loads the level and starts the run; with `carried` lipsticks the runner first collects them.
    void Load(const std::string& extra, int carried = 0, float forwardSpeed = 6) {
        // The comma between the lipsticks and the extra objects is needed only when both are
        // there; with either one empty it would break the list.
        ASSERT_TRUE(h.LoadSceneText(Level(Lipsticks(carried) + (extra.empty() || !carried ? "" : ",") + extra,
                                          forwardSpeed)));
        MakeSoundManager();
        h.Step();
        // Read again on each Load and after a step, so that tests looping over cases get the
        // manager of the level just loaded.
        gm = GameManager::instance;
        ASSERT_NE(gm, nullptr);
        player = gm->CurrentPlayer.Get();
        gm->TapToPlay();
        h.Step();
        if (carried > 0) {
            // The last lipstick stands at z = 1 + carried, so the wait grows with the number:
            // three lipsticks end at z = 4 and get 0.9 seconds.
            h.StepSeconds(0.3 + 0.2 * carried);
            ASSERT_EQ(player->collectedItems.size(), static_cast<size_t>(carried));
            // Every collected lipstick adds 1 to the tally, so a test that loads three starts from
            // 3. The sums expected further down build on this.
            ASSERT_EQ(gm->currentMoney, carried);
        }
        // Drops what was played during the pick-up, so a test sees only the sounds it causes
        // itself.
        Mixer().ClearEvents();
    }
    // Builds a sound manager whose clips carry the names of their enum values, which lets tests
    // compare plain strings such as "shade". The object stays inactive until its clips and sources
    // are in place. The clips last a millisecond, so one step is enough to free the sources again.
    void MakeSoundManager() {
        GameObject* go = h.Create("SoundManager");
        go->SetActive(false);
        auto* sound = go->AddComponent<SoundManager>();
        for (eSoundClipType t : {eSoundClipType::lossLipstic, eSoundClipType::shade, eSoundClipType::shape,
                                 eSoundClipType::fireMachineStart, eSoundClipType::fireSound,
                                 eSoundClipType::decorateStart, eSoundClipType::decorate, eSoundClipType::wowGirl,
                                 eSoundClipType::sell}) {
            std::string name(EnumNames<eSoundClipType>::names[static_cast<int>(t)]);
            sound->soundData.push_back({t, AudioClip::CreateSilent(name, 0.001f), 1.0f});
        }
        for (int i = 0; i < 16; ++i) sound->listOfAudioSource.push_back(h.Create("Fx", go)->AddComponent<AudioSource>());
        go->SetActive(true);
    }
    // The cast is unchecked, so it relies on the current mixer being a SilentMixer.
    static SilentMixer& Mixer() { return static_cast<SilentMixer&>(AudioMixer::Current()); }
    // The effect clips played since the last ClearEvents, coin sounds left out.
    static std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        for (const auto& e : Mixer().plays())
            if (e.clip != "sell") out.push_back(e.clip);
        return out;
    }

    // Indexes follow the runner's own list, where the highest index is the front of the line. They
    // shift once a lipstick leaves, so keep the pointer if it is needed after a loss. An index
    // past the end throws from at().
    CollactableData* Item(size_t i) { return player->collectedItems.at(i).Get(); }
    // A zone reporting to `machine`. It has no collider: the tests hand it its contacts, and volumes of machines
    // built side by side would otherwise report each other.
    TriggerMachine* Volume(Machine* machine, const std::string& actionId = "") {
        // The label matters for the fire machine, whose zones are told apart by "Enable" and
        // "Burn"; the other machines are tested with an empty one.
        GameObject* go = h.Create("Volume", machine->gameObject());
        auto* tm = go->AddComponent<TriggerMachine>();
        tm->machine = machine;
        tm->actionId = actionId;
        return tm;
    }
    // Places the machine at x = 20, away from the lane at x = 0, so the running line does not
    // touch it by itself. No step is taken here, which leaves the test free to fill in the fields
    // before the machine's start code runs.
    template <class M>
    M* MakeMachine(const std::string& name) {
        GameObject* go = h.Create(name);
        go->transform()->SetPosition({20, 0, 0});
        return go->AddComponent<M>();
    }
    // Something on the track that is neither a lipstick nor the runner.
    Collider* Scenery() {
        GameObject* go = h.Create("Crate");
        go->transform()->SetPosition({-20, 0, 0});
        return go->AddComponent<BoxCollider>();
    }
    // Looks only at the object itself. For a lipstick that is the box on its root, not the one on
    // the child tagged "Collectable". Since tests pass the collider on directly, it need not be
    // enabled.
    static Collider* Col(Component* c) { return c->gameObject()->GetComponent<BoxCollider>(); }
    // Makes a new material on every call, so two pieces never share one unless a test passes the
    // same pointer twice.
    static std::shared_ptr<Material> Solid(Color c, Color rim = Color{0, 0, 0, 1}) {
        auto m = std::make_shared<Material>("Lit");
        m->SetColor(Material::MainColor, c);
        m->SetColor(Material::RimColor, rim);
        return m;
    }
    MeshRenderer* Piece(GameObject* parent, std::vector<std::shared_ptr<Material>> materials) {
        auto* r = h.Create("Part", parent)->AddComponent<MeshRenderer>();
        r->SetSharedMaterials(std::move(materials));
        return r;
    }
    // The single transition leads from any state to "Pulse" on the "Action" trigger, so finding
    // the animator in "Pulse" proves that the machine fired it. "Active" drives no transition; it
    // is there for the holder test to read back.
    static std::shared_ptr<AnimatorController> Pulse() {
        auto c = std::make_shared<AnimatorController>();
        c->parameters = {{"Action", AnimatorParameterType::Trigger, 0}, {"Active", AnimatorParameterType::Bool, 0}};
        c->states = {{"Idle", {}, 1}, {"Pulse", {}, 1}};
        c->transitions = {{"*", "Pulse", {{"Action", AnimatorConditionMode::If, 0}}, false, 1, true}};
        return c;
    }
    Animator* AnimatorOn(Machine* m) {
        auto* a = m->gameObject()->AddComponent<Animator>();
        a->SetController(Pulse());
        m->anim = a;
        return a;
    }

    // Owns the world the tests run in; the two pointers below merely refer into it and stay null
    // until Load has run.
    Harness h;
    GameManager* gm = nullptr;
    Player* player = nullptr;
};

// ---- the contract -------------------------------------------------------------------------------------------

TEST_F(MachinesTest, VolumesForwardEveryContactWithTheirLabelThroughTriggerAndSolidContacts) {
    Load("");
    auto* rec = MakeMachine<RecordingMachine>("Recorder");
    GameObject* zoneA = h.Create("ZoneA");
    // Both zones stand at x = 20, off the runner's lane, so the crate is the only thing that
    // reaches them.
    zoneA->transform()->SetPosition({20, 0, 10});
    auto* trigger = zoneA->AddComponent<BoxCollider>();
    trigger->SetIsTrigger(true);
    zoneA->AddComponent<TriggerMachine>()->machine = rec;
    zoneA->GetComponent<TriggerMachine>()->actionId = "A";
    GameObject* zoneB = h.Create("ZoneB");
    zoneB->transform()->SetPosition({20, 0, 20});
    zoneB->AddComponent<BoxCollider>();  // solid
    zoneB->AddComponent<TriggerMachine>()->machine = rec;
    zoneB->GetComponent<TriggerMachine>()->actionId = "B";

    // A crate with a body, carrying neither a lipstick nor the runner, slides through both zones.
    GameObject* crate = h.Create("Crate");
    crate->AddComponent<Rigidbody>()->isKinematic = true;
    auto* crateCol = crate->AddComponent<BoxCollider>();
    // The stop at z = 15 lies between the zones, so the crate leaves A before it enters B and the
    // contacts come in a known order.
    for (float z : {10.0f, 15.0f, 20.0f}) {
        crate->transform()->SetPosition({20, 0, z});
        h.Step();
    }
    // One record for each zone entered: the trigger and the solid box report alike, and a contact
    // is not repeated.
    ASSERT_EQ(rec->contacts.size(), 2u);
    EXPECT_EQ(rec->contacts[0].col, crateCol);
    EXPECT_EQ(rec->contacts[0].actionId, "A");
    EXPECT_EQ(rec->contacts[1].col, crateCol);
    EXPECT_EQ(rec->contacts[1].actionId, "B");

    // A switched-off zone reports nothing.
    zoneA->SetActive(false);
    crate->transform()->SetPosition({20, 0, 10});
    h.Step();
    EXPECT_EQ(rec->contacts.size(), 2u);
}

// Gives the same crate to all six kinds of machine at once. Values, shades, tally, coins and
// sounds are then compared with what they were before, so a machine that credits a stranger shows
// up in at least one of them.
TEST_F(MachinesTest, MachinesIgnoreContactsThatAreNeitherLipstickNorRunner) {
    Load("", 2);
    auto* shade = MakeMachine<ShadeMachine>("Shade");
    // Set above zero so that a wrongly credited contact would be visible in the value of a
    // lipstick.
    shade->costIncreaseBy = 3;
    Animator* shadeAnim = AnimatorOn(shade);
    auto* rainbow = MakeMachine<RainbowMachine>("Rainbow");
    // The range begins above the counter's starting value of 0. The range check alone brings it to
    // 1, whereas handing out a shade would move it on to 2.
    rainbow->colorRange = {1, 2};
    auto* holder = MakeMachine<HolderMachine>("Holder");
    holder->holderRenderer = {Piece(holder->gameObject(), {Solid(kBlue)})};
    holder->triggerObj = h.Create("Open", holder->gameObject());  // already open
    auto* fire = MakeMachine<FireMachine>("Fire");
    auto* gate = MakeMachine<GateMachine>("Gate");
    auto* arm = MakeMachine<ArmMachine>("Arm");
    // Two grabs, so that the 1 expected at the end shows that exactly one was spent.
    arm->noOfLipstickToGrap = 2;
    h.Step();
    Collider* crate = Scenery();
    int coins = GameData::GetCoins();
    // The fire machine gets the label of its flames, because there a contact would do the most
    // harm.
    for (Machine* m : std::vector<Machine*>{shade, rainbow, holder, fire, gate, arm})
        Volume(m, m == fire ? "Burn" : "")->OnTriggerEnter(crate);
    // Gives delayed effects time to show: coins from a sale, for one, reach the count only after
    // they have flown.
    h.StepSeconds(1.0);

    EXPECT_EQ(gm->currentMoney, 2);
    EXPECT_EQ(GameData::GetCoins(), coins);
    ASSERT_EQ(player->collectedItems.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Item(i)->costOfMine, 1);
        EXPECT_EQ(Item(i)->currentShadeId, -1);
    }
    EXPECT_EQ(rainbow->currentColor(), 1);  // the range check runs, the counter does not move
    EXPECT_TRUE(Sounds().empty());
    EXPECT_TRUE(crate->gameObject()->activeSelf());
    // Only the shade machine's nozzle and the arm react: the arm even spends a grab on it.
    EXPECT_TRUE(shadeAnim->IsInState("Pulse"));
    EXPECT_EQ(arm->noOfLipstickToGrap, 1);
}

// ---- shade and shape machines -------------------------------------------------------------------------------

TEST_F(MachinesTest, ShadeAndShapeMachinesMoveValueAndTallyAsTheMoneyTableSays) {
    // One row is one machine meeting one lipstick. The two rises are kept apart because the value
    // of the lipstick and the tally need not change by the same amount.
    struct Case {
        const char* what;
        int shadeId, shapeId, cost;
        bool preShaded;
        int valueRise, tallyRise;
        std::vector<std::string> sounds;
        int shownShape, shadeAfter;
    };
    // An id of -1 turns that half of the machine off. A shade adds its full cost to the lipstick
    // but just 1 to the tally, so cost 3 gives +3 and +1. A shape adds its cost to both, +2 and
    // +2, but needs a shaded lipstick; on an unshaded one nothing changes and nothing plays. The
    // shade machine also sets the shape, which is why its row shows shape 1.
    const Case cases[] = {
        {"shade 2 worth 3", 2, 1, 3, false, 3, 1, {"shade"}, 1, 2},
        {"shape worth 2 on a shaded one", -1, 2, 2, true, 2, 2, {"shape"}, 2, 1},
        {"shape worth 2 on an unshaded one", -1, 2, 2, false, 0, 0, {}, 0, -1},
    };
    Load("", 3);
    // Every row takes the next lipstick, so no shade or value carries over from the row before.
    size_t next = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CollactableData* item = Item(next++);
        // Done before the value and tally are read, so the rises measure the machine alone.
        if (c.preShaded) item->EnableShadeWithColor(1, 0, 0);
        auto* m = MakeMachine<ShadeMachine>("Shade");
        m->shadeId = c.shadeId;
        m->shapeId = c.shapeId;
        m->costIncreaseBy = c.cost;
        int value = item->costOfMine, tally = gm->currentMoney;
        Mixer().ClearEvents();
        Volume(m)->OnTriggerEnter(Col(item));
        EXPECT_EQ(item->costOfMine - value, c.valueRise);
        EXPECT_EQ(gm->currentMoney - tally, c.tallyRise);
        EXPECT_EQ(player->textCurrentMoney->text, std::to_string(gm->currentMoney));
        EXPECT_EQ(Sounds(), c.sounds);
        EXPECT_EQ(item->currentShadeId, c.shadeAfter);
        // Exactly one of the three shapes may be visible.
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(item->renShade[static_cast<size_t>(s)]->gameObject()->activeSelf(), s == c.shownShape) << s;
        // Shape 0 is hidden in both rows that end with a shade, so this also proves that the
        // colour reaches shapes that are not shown.
        if (c.shadeAfter >= 0) {
            EXPECT_EQ(item->renShade[0]->material()->color(), gm->ShadeColor(c.shadeAfter));
        }
    }
}

TEST_F(MachinesTest, ShadeMachineTintsItsPartsAtStartAndPaintsTheRunnerToo) {
    Load("");
    auto* m = MakeMachine<ShadeMachine>("Shade");
    m->shadeId = 1;  // green
    m->shapeId = 1;
    Animator* anim = AnimatorOn(m);
    // An alpha other than 1 makes it visible whether the tint overwrites it.
    MeshRenderer* glass = Piece(m->gameObject(), {Solid(Color{1, 1, 1, 0.4f})});
    // Two equal materials, of which the entry in listOfRenCId names index 1. The rims are red as
    // well, so that a changed rim stands out.
    MeshRenderer* trim = Piece(m->gameObject(), {Solid(kRed, kRed), Solid(kRed, kRed)});
    m->listOfRend = {glass};
    m->listOfRenCId = {{trim, 1}};
    // A shape machine beside it keeps the colours it was built with.
    auto* shape = MakeMachine<ShadeMachine>("Shape");
    // With a shade id of -1 there is no colour to apply, although its parts are listed in the same
    // way.
    shape->shadeId = -1;
    MeshRenderer* plain = Piece(shape->gameObject(), {Solid(kRed)});
    shape->listOfRend = {plain};
    shape->listOfRenCId = {{plain, 0}};
    // The tint is applied as the machine starts, so all parts have to be listed before this step.
    h.Step();

    EXPECT_EQ(glass->material()->color(), (Color{0, 1, 0, 0.4f}));  // the shade, at the part's own alpha
    EXPECT_EQ(trim->materials()[1]->GetColor(Material::MainColor), kGreen);
    EXPECT_EQ(trim->materials()[1]->GetColor(Material::RimColor), kGreen);  // the shade, not the rim table's
    // The material that the entry did not name keeps its colour.
    EXPECT_EQ(trim->materials()[0]->GetColor(Material::MainColor), kRed);
    EXPECT_EQ(plain->material()->color(), kRed);
    EXPECT_EQ(plain->material()->GetColor(Material::RimColor), (Color{0, 0, 0, 1}));

    Volume(m)->OnTriggerEnter(Col(player));
    EXPECT_EQ(player->currentShadeId(), 1);
    EXPECT_TRUE(player->renShade[1]->gameObject()->activeSelf());
    EXPECT_FALSE(player->renShade[0]->gameObject()->activeSelf());
    EXPECT_EQ(player->renShade[1]->material()->color(), kGreen);
    EXPECT_EQ(gm->currentMoney, 0);  // the runner's own shade is not counted
    // The trigger takes effect when the animator next updates, so the state can be checked only
    // after a step.
    h.Step();
    EXPECT_TRUE(anim->IsInState("Pulse"));  // the nozzle puffs for the runner as well
}

// ---- rainbow machine ----------------------------------------------------------------------------------------

TEST_F(MachinesTest, RainbowHandsOutItsRangeInTurnAndKeepsShapes) {
    struct Case {
        ShadeIdRange range;
        std::vector<int> shades;  // for four lipsticks in a row
    };
    // The counter is first brought into the range, then handed out, then moved on. For 1..2 it
    // starts at 0, is set to 1, gives 1 and 2, passes the end and returns to 1. For 0..2 the
    // fourth lipstick gets 0 again.
    const Case cases[] = {
        {{1, 1}, {1, 1, 1, 1}},
        {{2, 0}, {2, 2, 2, 2}},  // given backwards: always the first
        {{0, 2}, {0, 1, 2, 0}},
        {{1, 2}, {1, 2, 1, 2}},  // the counter starts at 0, outside the range
    };
    Load("", 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.range.x) + ".." + std::to_string(c.range.y));
        // A new machine for each range, because the counter belongs to the machine. The lipsticks
        // are reused and keep their old shades and values, so the loop reads each shade right
        // after its contact and compares values by difference.
        auto* m = MakeMachine<RainbowMachine>("Rainbow");
        m->colorRange = c.range;
        m->costIncreaseBy = 2;
        TriggerMachine* v = Volume(m);
        int tally = gm->currentMoney;
        std::vector<int> got;
        for (size_t i = 0; i < 4; ++i) {
            int value = Item(i)->costOfMine;
            v->OnTriggerEnter(Col(Item(i)));
            got.push_back(Item(i)->currentShadeId);
            EXPECT_EQ(Item(i)->costOfMine - value, 2);
        }
        EXPECT_EQ(got, c.shades);
        // Four lipsticks give 4 in every round, so painting one that already has a shade counts
        // again. The cost of 2 goes to the lipsticks and not to the tally.
        EXPECT_EQ(gm->currentMoney - tally, 4);  // +1 a shade
        h.Step();  // lets the shade sounds end, so the sources are free for the next case
    }

    // Shapes: none (-1) becomes the first, shape 2 stays 2.
    auto* m = MakeMachine<RainbowMachine>("Rainbow");
    // Follow the counter to the end of the test: the first two lipsticks take 0 and 1, which
    // leaves it at 2; the runner does not move it, and the third lipstick then gets 2.
    m->colorRange = {0, 2};
    TriggerMachine* v = Volume(m);
    Item(0)->currentShapeId = -1;
    // The arguments are the shade, the shape and the added value, so this sets shade 1 and shape 2
    // and adds nothing.
    Item(1)->EnableShadeWithColor(1, 2, 0);
    v->OnTriggerEnter(Col(Item(0)));
    v->OnTriggerEnter(Col(Item(1)));
    EXPECT_EQ(Item(0)->currentShapeId, 0);
    EXPECT_TRUE(Item(0)->renShade[0]->gameObject()->activeSelf());
    EXPECT_EQ(Item(1)->currentShapeId, 2);
    EXPECT_TRUE(Item(1)->renShade[2]->gameObject()->activeSelf());
    EXPECT_FALSE(Item(1)->renShade[0]->gameObject()->activeSelf());

    // The runner cheers, keeps its colour and does not use up a shade.
    player->EnableShadeWithColor(1, 0);
    // Cleared after the runner was painted, so that the cheer is the only sound in the log.
    Mixer().ClearEvents();
    v->OnTriggerEnter(Col(player));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"wowGirl"});
    EXPECT_EQ(player->currentShadeId(), 1);
    EXPECT_EQ(m->currentColor(), 2);
    v->OnTriggerEnter(Col(Item(2)));
    EXPECT_EQ(Item(2)->currentShadeId, 2);
}

// ---- holder machine -----------------------------------------------------------------------------------------

class HolderTest : public MachinesTest {
protected:
    // Needs a loaded level. Puts together a closed press: the opening zone is active, the working
    // zone is not, and the final step lets the machine read its case colour, so every part has to
    // be in place before that.
    void Build() {
        holder = MakeMachine<HolderMachine>("Holder");
        holder->costIncreaseBy = 3;
        AnimatorOn(holder);
        // Kept as a pointer because the tests check that a lipstick gets this very material and
        // not just one of the same colour.
        caseMat = Solid(Color{0.9f, 0.7f, 0.1f, 1}, Color{1, 1, 0.5f, 1});
        holder->holderRenderer = {Piece(holder->gameObject(), {caseMat})};
        potA = Piece(holder->gameObject(), {Solid(kRed), Solid(kRed)});
        potB = Piece(holder->gameObject(), {Solid(kRed), Solid(kRed)});
        holder->nailPolishRen = {potA, potB};
        GameObject* temp = h.Create("OpenZone", holder->gameObject());
        GameObject* work = h.Create("WorkZone", holder->gameObject());
        work->SetActive(false);
        holder->triggerObjTemp = temp;
        holder->triggerObj = work;
        holder->effectPoint = h.Create("EffectPoint", holder->gameObject());
        holder->effectPoint->transform()->SetPosition({20, 1, 5});
        openZone = Volume(holder);
        // Volume hangs the zone on the machine itself; it is moved under its own object so that it
        // goes on and off with it.
        openZone->transform()->SetParent(temp->transform());
        workZone = Volume(holder);
        workZone->transform()->SetParent(work->transform());
        h.Step();
    }
    HolderMachine* holder = nullptr;
    std::shared_ptr<Material> caseMat;
    MeshRenderer *potA = nullptr, *potB = nullptr;
    TriggerMachine *openZone = nullptr, *workZone = nullptr;
};

TEST_F(HolderTest, TheFirstContactOnlyOpensThePressWhoeverMakesIt) {
    // Inside this test the name Lipstick is the enumerator and hides the helper function that
    // writes the level text.
    enum Opener { Lipstick, Runner, Crate };
    for (Opener who : {Lipstick, Runner, Crate}) {
        SCOPED_TRACE(who);
        // Opening happens once for a press, so each opener gets a fresh level and a fresh machine.
        Load("", 2);
        Build();
        Collider* col = who == Lipstick ? Col(Item(0)) : who == Runner ? Col(player) : Scenery();
        openZone->OnTriggerEnter(col);
        EXPECT_TRUE(holder->isOpen());
        EXPECT_FALSE(holder->triggerObjTemp->activeSelf());
        EXPECT_TRUE(holder->anim->GetBool("Active"));
        EXPECT_EQ(Sounds(), std::vector<std::string>{"decorateStart"});
        // Opening earns nothing, even for a lipstick: tally, value, case and burst are all as
        // before.
        EXPECT_EQ(gm->currentMoney, 2);
        EXPECT_EQ(Item(0)->costOfMine, 1);
        EXPECT_NE(Item(0)->renHolder[0]->sharedMaterial(), caseMat);
        EXPECT_FALSE(gm->effectDecorateHit[0]->activeSelf());

        // Through the working zone: the case, the value and a burst.
        workZone->OnTriggerEnter(Col(Item(0)));
        EXPECT_EQ(Item(0)->renHolder[0]->sharedMaterial(), caseMat);
        // The new case adds its cost of 3 to both counts: the value goes from 1 to 4 and the tally
        // from 2 to 5.
        EXPECT_EQ(Item(0)->costOfMine, 4);
        EXPECT_EQ(gm->currentMoney, 5);
        EXPECT_TRUE(gm->effectDecorateHit[0]->activeSelf());
    }
}

TEST_F(HolderTest, TheBurstTakesTheCaseColourReadAtStartAndIsSkippedWhenThePoolIsSpent) {
    Load("", 3);
    Build();
    // Copied before the material is repainted below, so it still holds the colour from the start.
    const Color caseColour = caseMat->color();
    EXPECT_EQ(holder->effectColor, caseColour);
    // The pots: the first on its main material, the second on its second one.
    EXPECT_EQ(potA->materials()[0]->color(), caseColour);
    EXPECT_EQ(potA->materials()[0]->GetColor(Material::RimColor), caseMat->GetColor(Material::RimColor));
    EXPECT_EQ(potA->materials()[1]->color(), kRed);
    EXPECT_EQ(potB->materials()[0]->color(), kRed);
    EXPECT_EQ(potB->materials()[1]->color(), caseColour);
    EXPECT_EQ(potB->materials()[1]->GetColor(Material::RimColor), caseMat->GetColor(Material::RimColor));

    caseMat->SetColor(kBlue);  // repainted after start: the bursts keep the colour read then
    // Opened by a crate, so all three lipsticks still have their old case and the burst pool is
    // full.
    openZone->OnTriggerEnter(Scenery());
    Mixer().ClearEvents();
    for (size_t i = 0; i < 3; ++i) workZone->OnTriggerEnter(Col(Item(i)));
    GameObject* first = gm->effectDecorateHit[0].Get();
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(first->transform()->position(), (Vector3{20, 1, 5}));
    // Passing true includes inactive children, so the system on the root and the one on its
    // "Sparks" child are both checked.
    for (ParticleSystem* ps : first->GetComponentsInChildren<ParticleSystem>(true)) EXPECT_EQ(ps->startColor, caseColour);
    EXPECT_TRUE(gm->effectDecorateHit[1]->activeSelf());
    // The third found the pool spent: no burst, but its case and value still changed.
    EXPECT_EQ(Item(2)->renHolder[0]->sharedMaterial(), caseMat);
    EXPECT_EQ(Item(2)->costOfMine, 4);
    // Three collected lipsticks plus three cases worth 3 each make 12.
    EXPECT_EQ(gm->currentMoney, 3 + 9);
    // The sound plays for each case, also for the third one that had no burst.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"decorate", "decorate", "decorate"}));

    // The runner takes the machine's whole material list.
    workZone->OnTriggerEnter(Col(player));
    EXPECT_EQ(player->renHolder[0]->sharedMaterials(), holder->holderRenderer[0]->sharedMaterials());
    EXPECT_EQ(gm->currentMoney, 12);
}

// ---- arm machine --------------------------------------------------------------------------------------------

TEST_F(MachinesTest, AnArmWithOneGrabTakesWhateverTouchesItFirst) {
    // The number of grabs is left at its default, which the check for 0 after one grab shows to be
    // 1. Each order gets its own level because that grab is spent.
    for (bool runnerFirst : {false, true}) {
        SCOPED_TRACE(runnerFirst ? "runner first" : "lipstick first");
        Load("", 2);
        player->EnableShadeWithColor(0, 0);
        auto* arm = MakeMachine<ArmMachine>("Arm");
        Animator* anim = AnimatorOn(arm);
        GameObject* claw = h.Create("Claw", arm->gameObject());
        claw->transform()->SetPosition({20, 2, 0});
        arm->grabingPoint = claw;
        arm->triggerPoint = h.Create("Lamp", arm->gameObject());
        TriggerMachine* v = Volume(arm);
        // Both pointers are taken before the contact, since the list shrinks when a lipstick is
        // lost.
        CollactableData* far = Item(1);
        CollactableData* near = Item(0);
        Mixer().ClearEvents();

        v->OnTriggerEnter(runnerFirst ? Col(player) : Col(far));
        v->OnTriggerEnter(Col(near));  // no grab left: passes
        EXPECT_EQ(arm->noOfLipstickToGrap, 0);
        h.Step();
        EXPECT_TRUE(anim->IsInState("Pulse"));
        EXPECT_TRUE(near->isAttached);
        if (runnerFirst) {
            EXPECT_EQ(player->currentShadeId(), -1);
            // Two lipsticks were counted, and losing the shade takes 1 off.
            EXPECT_EQ(gm->currentMoney, 1);  // the emptied shade
            EXPECT_EQ(player->collectedItems.size(), 2u);
            // Emptying the runner's shade leaves the lamp on; a grabbed lipstick switches it off.
            EXPECT_TRUE(arm->triggerPoint->activeSelf());
            EXPECT_TRUE(Sounds().empty());
            continue;
        }
        EXPECT_EQ(player->currentShadeId(), 0);
        EXPECT_EQ(gm->currentMoney, 2);  // a lost lipstick leaves the tally alone
        ASSERT_EQ(player->collectedItems.size(), 1u);
        EXPECT_FALSE(far->isAttached);
        EXPECT_FALSE(far->collider->enabled());
        EXPECT_FALSE(arm->triggerPoint->activeSelf());
        EXPECT_EQ(Sounds(), std::vector<std::string>{"lossLipstic"});
        EXPECT_EQ(far->transform()->parent(), claw->transform());
        // The lipstick travels to the claw rather than jumping there, so the check for a local
        // position of zero has to wait.
        h.StepSeconds(0.2);
        EXPECT_LT(far->transform()->localPosition().Magnitude(), 1e-4f);
        // It stays in the claw while the runner runs on.
        h.StepSeconds(0.5);
        EXPECT_LT((far->transform()->position() - Vector3{20, 2, 0}).Magnitude(), 1e-4f);
    }
}

// ---- fire machine -------------------------------------------------------------------------------------------

TEST_F(MachinesTest, OnlyTheRunnersLineStartsTheFireAndItsFlamesBurnEvenWhenIdle) {
    // The extra lipstick stands at x = 20, away from the lane, so the runner does not collect it.
    // Its id of 200 is clear of the carried ones, which use 100 to 125.
    Load(Lipstick(200, 20, 50), 3);
    auto* fire = MakeMachine<FireMachine>("Fire");
    auto* anim = fire->gameObject()->AddComponent<Animator>();
    // A single state whose event calls OnAction at 0.4, inside a clip of length 0.5. The later
    // wait of 0.45 seconds goes past the event.
    auto ctl = std::make_shared<AnimatorController>();
    AnimatorState ignite{"Ignite", {}, 1};
    ignite.clip.length = 0.5f;
    ignite.clip.events = {{0.4f, "OnAction"}};
    ctl->states = {ignite};
    anim->SetController(ctl);
    // A disabled animator is the idle state; the start zone wakes the machine by enabling it.
    anim->SetEnabled(false);
    fire->anim = anim;
    fire->fireEffect = h.Create("Flames", fire->gameObject());
    fire->fireEffect->SetActive(false);
    TriggerMachine* start = Volume(fire, "Enable");
    TriggerMachine* burn = Volume(fire, "Burn");

    // Idle, a lipstick reaching the flames burns: gone at once, off the line, the tally untouched.
    CollactableData* burnt = Item(2);
    burn->OnTriggerEnter(Col(burnt));
    EXPECT_FALSE(burnt->gameObject()->activeSelf());
    EXPECT_FALSE(burnt->isAttached);
    EXPECT_EQ(player->collectedItems.size(), 2u);
    EXPECT_EQ(gm->currentMoney, 3);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"lossLipstic"});
    EXPECT_FALSE(anim->enabled());

    // A loose lipstick in the start zone does nothing.
    Mixer().ClearEvents();
    auto* loose = h.world().Find("Lipstick200")->GetComponent<CollactableData>();
    ASSERT_FALSE(loose->isAttached);
    start->OnTriggerEnter(Col(loose));
    start->OnTriggerEnter(Scenery());
    EXPECT_FALSE(anim->enabled());
    EXPECT_TRUE(start->gameObject()->activeSelf());
    EXPECT_TRUE(Sounds().empty());

    // The same carried lipstick: the start zone starts the machine and keeps it, the flames would take it.
    start->OnTriggerEnter(Col(Item(1)));
    EXPECT_TRUE(anim->enabled());
    EXPECT_FALSE(start->gameObject()->activeSelf());
    EXPECT_TRUE(Item(1)->isAttached);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"fireMachineStart"});
    // Starting the machine does not light the flames; that waits for the event in the animation.
    EXPECT_FALSE(fire->fireEffect->activeSelf());
    h.StepSeconds(0.45);  // the animation's event lights the flames
    EXPECT_TRUE(fire->fireEffect->activeSelf());
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"fireMachineStart", "fireSound"}));

    // The runner in the flames loses its shade.
    player->EnableShadeWithColor(1, 0);
    burn->OnTriggerEnter(Col(player));
    EXPECT_EQ(player->currentShadeId(), -1);
    // The tally was still 3, as neither the burnt lipstick nor painting the runner changed it; the
    // lost shade takes off 1.
    EXPECT_EQ(gm->currentMoney, 2);
}

// ---- selling gate -------------------------------------------------------------------------------------------

TEST_F(MachinesTest, SellingALipstickWorthSevenMovesSevenFromTheTallyToTheCoinsOnceTheyLand) {
    Load("", 2);
    auto* gate = MakeMachine<GateMachine>("Gate");
    gate->elevatorEndPoint = h.Create("BeltEnd", gate->gameObject());
    gate->elevatorEndPoint->transform()->SetPosition({20, 3, 8});
    TriggerMachine* v = Volume(gate);
    CollactableData* sold = Item(1);
    sold->EnableShadeWithColor(0, 0, 6);  // worth 7 now, the tally 3
    ASSERT_EQ(sold->costOfMine, 7);
    ASSERT_EQ(gm->currentMoney, 3);
    // A fixed starting count, so the coins can be checked as plain numbers.
    GameData::SetCoins(10);

    v->OnTriggerEnter(Col(sold));
    EXPECT_EQ(gm->currentMoney, 0);  // 3 - 7, floored
    EXPECT_EQ(player->textCurrentMoney->text, "0");
    EXPECT_EQ(player->collectedItems.size(), 1u);
    EXPECT_FALSE(sold->isAttached);
    EXPECT_EQ(GameData::GetCoins(), 10);  // still flying
    EXPECT_TRUE(gm->listOfCurrencyAnimSale[0]->isPlaying);
    h.StepSeconds(1.0);
    // The coins gain the full value of 7, although the tally had just 3 to give before it stopped
    // at zero.
    EXPECT_EQ(GameData::GetCoins(), 17);
    EXPECT_LT((sold->transform()->position() - Vector3{20, 3, 8}).Magnitude(), 1e-4f);
    // A sold lipstick stays visible at the end of the belt, unlike a burnt one, which is switched
    // off.
    EXPECT_TRUE(sold->gameObject()->activeSelf());

    // The runner on the belt loses its shade.
    player->EnableShadeWithColor(2, 0);
    // The sale left the tally at 0, where a loss of 1 would not show, so it is raised by hand
    // first.
    gm->currentMoney = 5;
    v->OnTriggerEnter(Col(player));
    EXPECT_EQ(player->currentShadeId(), -1);
    EXPECT_EQ(gm->currentMoney, 4);
}

TEST_F(MachinesTest, ADecorateGateChangesNothing) {
    Load("", 2);
    auto* gate = MakeMachine<GateMachine>("Gate");
    gate->gateType = eGateType::decorate;
    // The end point is set as in the selling test, so the gate type is what makes the difference
    // here.
    gate->elevatorEndPoint = h.Create("BeltEnd", gate->gameObject());
    TriggerMachine* v = Volume(gate);
    player->EnableShadeWithColor(2, 0);
    int coins = GameData::GetCoins();
    v->OnTriggerEnter(Col(Item(1)));
    v->OnTriggerEnter(Col(player));
    // As long as the selling test waits for its coins, so a late payment would be noticed.
    h.StepSeconds(1.0);
    EXPECT_EQ(gm->currentMoney, 2);
    EXPECT_EQ(GameData::GetCoins(), coins);
    EXPECT_EQ(player->collectedItems.size(), 2u);
    EXPECT_TRUE(Item(1)->isAttached);
    EXPECT_EQ(player->currentShadeId(), 2);
    EXPECT_FALSE(gm->listOfCurrencyAnimSale[0]->isPlaying);
}

// ---- the shipped machines on the track ----------------------------------------------------------------------

// Three carried lipsticks run down the middle lane through one template each; the volumes have to meet the line.
TEST_F(MachinesTest, EachShippedMachineActsOnTheLineThatRunsThroughIt) {
    // One row is one template with the state expected after the line has passed; tally and carried
    // are totals, coinsGained is a difference.
    struct Case {
        const char* templ;
        int tally;
        size_t carried;
        int coinsGained;
    };
    // Every row starts with three lipsticks and a tally of 3. The arm takes one lipstick and the
    // fire takes all three, yet the tally stays, because lost lipsticks do not lower it. The gate
    // sells three worth 1 each, so the tally falls to 0 and the coins rise by 3.
    const Case cases[] = {
        {"ShadeMachine", 3 + 3, 3, 0},       // +1 a shade
        {"ShapeMachine", 3, 3, 0},           // unshaded lipsticks cannot change shape
        {"RainbowMachine", 3 + 3, 3, 0},
        {"HolderMachine", 3 + 3 * 3, 3, 0},  // two bursts in the pool, three cases
        {"ArmMachine", 3, 2, 0},
        {"FireMachine", 3, 0, 0},
        {"SellingGate", 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        // The machine stands in the lane at z = 12, well past the last lipstick at z = 4, so the
        // line is complete before it gets there.
        Load(std::string(R"({"id": 500, "name": "Machine", "template": ")") + c.templ +
                 R"(", "transform": {"position": [0, 0, 12]}})",
             3);
        // Load does not set the coin count, so the gain is measured from here.
        int coins = GameData::GetCoins();
        h.StepSeconds(3.0);
        EXPECT_EQ(gm->currentMoney, c.tally);
        EXPECT_EQ(player->collectedItems.size(), c.carried);
        EXPECT_EQ(GameData::GetCoins() - coins, c.coinsGained);
        GameObject* machine = h.world().Find("Machine");
        ASSERT_NE(machine, nullptr);
        // With three lipsticks the shades run 0, 1, 2 from the front of the line to the back,
        // which is why the highest index has shade 0.
        if (std::string(c.templ) == "RainbowMachine") {
            // The front of the line meets it first.
            EXPECT_EQ(Item(2)->currentShadeId, 0);
            EXPECT_EQ(Item(0)->currentShadeId, 2);
        }
        if (std::string(c.templ) == "FireMachine") {
            EXPECT_TRUE(machine->GetComponent<Animator>()->enabled());
            EXPECT_TRUE(machine->transform()->Find("FireEffect")->gameObject()->activeSelf());
        }
        // The runner follows its line through the machine and is painted too, without adding to
        // the tally.
        if (std::string(c.templ) == "ShadeMachine") {
            EXPECT_EQ(player->currentShadeId(), 0);
        }
        // The opening volume switches itself off once the front of the line has opened the press;
        // all three lipsticks still got their case.
        if (std::string(c.templ) == "HolderMachine") {
            EXPECT_FALSE(machine->transform()->Find("OpenVolume")->gameObject()->activeSelf());
        }
    }
}

}  // namespace
