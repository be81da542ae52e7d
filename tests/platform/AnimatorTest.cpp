/*
 * Drives Animator through whole engine steps and checks what comes out: the current state,
 * transforms, widget values, method calls and log lines. Controllers come either from scene JSON
 * or from structs filled in code. Setting a parameter only records it; a transition shows after
 * the harness steps, so the tests set, step and then check. The fixture tests share one scene
 * layout, loaded afresh for each test, while the others build their own small world. Time checks
 * use margins, since a step need not land exactly on a key.
 */
#include <gtest/gtest.h>

#include "platform/core/ComponentType.h"
#include "platform/motion/Animator.h"
#include "platform/motion/AnimatorSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// Counts the calls an animation event makes. The clip knows its target only as the string
// "OnAction", so the name given in Describe must match the event's "function" in the scene text.
class ActionProbe : public Component {
    LIP_COMPONENT(ActionProbe, Component)
public:
    int actions = 0;
    void OnAction() { ++actions; }
    static void Describe(Fields<ActionProbe>& f) { f.Method("OnAction", &ActionProbe::OnAction); }
};
// Registration lets the scene loader create the probe from its "type" name.
LIP_REGISTER_COMPONENT(ActionProbe)

// A machine: idle until "Action", then a 0.5 s pulse of its scale with an event at 0.25 s, then idle again.
// "Die" and "IsChild" bools, an int "Mode" and a float "Speed" drive the other states.
constexpr const char* kScene = R"({"objects": [
  {"id": 1, "name": "Machine", "components": [
    {"type": "ActionProbe"},
    {"type": "Animator", "controller": {
      "parameters": [{"name": "Action", "type": "Trigger"}, {"name": "Die", "type": "Bool"},
                     {"name": "IsChild", "type": "Bool"}, {"name": "Mode", "type": "Int"},
                     {"name": "Speed", "type": "Float"}],
      "defaultState": "Idle",
      "states": [
        {"name": "Idle"},
        {"name": "Pulse", "clip": {"curves": [{"property": "localScale", "keys": [[0, 1, 1, 1], [0.25, 2, 2, 2], [0.5, 1, 1, 1]]}],
                                   "events": [{"time": 0.25, "function": "OnAction"}]}},
        {"name": "Dead", "clip": {"curves": [{"path": "Body", "property": "active", "keys": [[0, 1], [0.1, 0]]}]}},
        {"name": "Child"}, {"name": "Fast"}, {"name": "Mode2"}],
      "transitions": [
        {"from": "*", "to": "Dead", "conditions": [{"parameter": "Die", "mode": "If"}], "canTransitionToSelf": false},
        {"from": "Idle", "to": "Pulse", "conditions": [{"parameter": "Action", "mode": "If"}]},
        {"from": "Pulse", "to": "Idle", "hasExitTime": true, "exitTime": 1},
        {"from": "Idle", "to": "Child", "conditions": [{"parameter": "IsChild", "mode": "If"}]},
        {"from": "Child", "to": "Idle", "conditions": [{"parameter": "IsChild", "mode": "IfNot"}]},
        {"from": "Idle", "to": "Fast", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 2.5}]},
        {"from": "Idle", "to": "Mode2", "conditions": [{"parameter": "Mode", "mode": "Equals", "threshold": 2}]}]}}],
   "children": [{"id": 2, "name": "Body"}]}
]})";

// The pointers are borrowed from the world inside h and are looked up again for each test, because
// gtest builds a new fixture every time.
class AnimatorTest : public ::testing::Test {
protected:
    Harness h;
    GameObject* machine = nullptr;
    Animator* anim = nullptr;
    ActionProbe* probe = nullptr;
    void SetUp() override {
        ASSERT_TRUE(h.LoadSceneText(kScene));
        // Loading can succeed while a controller problem is merely logged, so the log must be
        // empty as well. The streamed front() is evaluated only when the check fails, when there
        // is a line to show.
        ASSERT_TRUE(h.log().Lines().empty()) << h.log().Lines().front().text;
        machine = h.world().Find("Machine");
        anim = machine->GetComponent<Animator>();
        probe = machine->GetComponent<ActionProbe>();
        // Lets the animator settle in its default state before a test changes anything.
        h.Step();
    }
};

TEST_F(AnimatorTest, TriggerStartsItsTransitionAndTheEventCallsTheMethod) {
    EXPECT_TRUE(anim->IsInState("Idle"));
    anim->SetTrigger("Action");
    h.Step();
    EXPECT_TRUE(anim->IsInState("Pulse"));
    // Still short of the event at 0.25 s, with the scale near 1 + 0.2 / 0.25 = 1.8. The next 0.1 s
    // crosses the event, and the 0.3 s after that passes the clip's end at 0.5 s, where exit time
    // 1 lets it leave.
    h.StepSeconds(0.2);
    EXPECT_EQ(probe->actions, 0);
    EXPECT_GT(machine->transform()->localScale().x, 1.5f);
    h.StepSeconds(0.1);
    EXPECT_EQ(probe->actions, 1);
    h.StepSeconds(0.3);
    // Back to idle, and the trigger was consumed: no second pulse.
    EXPECT_TRUE(anim->IsInState("Idle"));
    h.StepSeconds(1);
    EXPECT_TRUE(anim->IsInState("Idle"));
    EXPECT_EQ(probe->actions, 1);
    EXPECT_FLOAT_EQ(machine->transform()->localScale().x, 1.0f);
}

TEST_F(AnimatorTest, DisabledAnimatorDoesNothingUntilEnabled) {
    anim->SetEnabled(false);
    anim->SetTrigger("Action");
    h.StepSeconds(1);
    EXPECT_TRUE(anim->IsInState("Idle"));
    EXPECT_EQ(probe->actions, 0);

    anim->SetEnabled(true);
    h.Step(3);
    EXPECT_TRUE(anim->IsInState("Pulse"));  // the trigger waited
    // Stops the pulse partway, before its event. The full second that follows would carry it past
    // 0.25 s if disabled time counted, so the zero count below shows that it does not.
    h.StepSeconds(0.1);
    anim->SetEnabled(false);
    Vector3 held = machine->transform()->localScale();
    h.StepSeconds(1);
    EXPECT_EQ(machine->transform()->localScale(), held);  // stops where it is
    EXPECT_EQ(probe->actions, 0);
}

TEST_F(AnimatorTest, ParameterConditions) {
    struct Case {
        const char* name;
        std::function<void(Animator*)> set;
        const char* state;
    } cases[] = {
        {"bool", [](Animator* a) { a->SetBool("IsChild", true); }, "Child"},
        {"float above", [](Animator* a) { a->SetFloat("Speed", 3); }, "Fast"},
        {"float not above", [](Animator* a) { a->SetFloat("Speed", 2.5f); }, "Idle"},
        {"int equal", [](Animator* a) { a->SetInteger("Mode", 2); }, "Mode2"},
        {"int other", [](Animator* a) { a->SetInteger("Mode", 3); }, "Idle"},
    };
    for (const auto& c : cases) {
        // Parameters keep their values between cases, so they are cleared before Play; a leftover
        // IsChild would carry Idle straight back to Child. A Speed of 2.5 stays in Idle because
        // "Greater" is strict.
        anim->SetBool("IsChild", false);
        anim->SetFloat("Speed", 0);
        anim->SetInteger("Mode", 0);
        anim->Play("Idle");
        h.Step();
        ASSERT_TRUE(anim->IsInState("Idle")) << c.name;
        c.set(anim);
        h.Step(2);
        EXPECT_EQ(anim->currentStateName(), c.state) << c.name;
    }
    anim->Play("Idle");
    anim->SetInteger("Mode", 0);
    anim->SetFloat("Speed", 0);
    // A round trip: true satisfies "If" out of Idle, false satisfies "IfNot" out of Child. Unlike
    // a trigger, a bool is not consumed, so the caller has to clear it.
    anim->SetBool("IsChild", true);
    h.Step();
    anim->SetBool("IsChild", false);
    h.Step();
    EXPECT_TRUE(anim->IsInState("Idle"));
    EXPECT_FALSE(anim->GetBool("IsChild"));
}

TEST_F(AnimatorTest, AnyStateBoolWinsAndActiveCurveHidesAChild) {
    anim->SetTrigger("Action");
    h.Step();
    // Pulse's own transition waits for the clip's end, so leaving this early can only come from
    // the "*" transition.
    anim->SetBool("Die", true);
    h.Step();
    EXPECT_TRUE(anim->IsInState("Dead"));
    GameObject* body = h.world().Find("Machine/Body");
    EXPECT_TRUE(body->activeSelf());
    h.StepSeconds(0.2);
    EXPECT_FALSE(body->activeSelf());
    h.StepSeconds(1);
    EXPECT_TRUE(anim->IsInState("Dead"));  // no re-entry into itself while "Die" stays set
    // Time keeps counting after the last key at 0.1 s. Re-entering Dead on each step would keep
    // restarting it near 0.
    EXPECT_GT(anim->normalizedTime(), 1.0f);
}

TEST(AnimatorLoop, LoopingSwingAndUnscaledTime) {
    Harness h;
    GameObject* needle = h.Create("Needle");
    GameObject* hand = h.Create("Hand");
    AnimatorController swing;
    AnimatorState s;
    s.name = "Swing";
    s.clip.loop = true;
    // The number closing each key says how many of its values are used, here x alone. The swing
    // goes from -100 to 100 and back within one second.
    s.clip.curves.push_back({"", "localPosition", {{0, {-100}, 1}, {0.5f, {100}, 1}, {1, {-100}, 1}}, false});
    swing.states.push_back(s);
    auto* a = needle->AddComponent<Animator>();
    a->SetController(std::make_shared<AnimatorController>(swing));
    auto* b = hand->AddComponent<Animator>();
    b->updateMode = AnimatorUpdateMode::UnscaledTime;
    b->SetController(std::make_shared<AnimatorController>(swing));

    needle->transform()->SetLocalPosition({0, 7, 0});
    // 1.25 s wraps to 0.25 s, halfway between -100 and 100. At 400 units per second the margin of
    // 4 allows 0.01 s of step error.
    h.StepSeconds(1.25);  // a quarter into the second pass
    EXPECT_NEAR(needle->transform()->localPosition().x, 0.0f, 4.0f);
    EXPECT_EQ(needle->transform()->localPosition().y, 7.0f);  // the one-value curve drives x only
    h.StepSeconds(0.25);
    EXPECT_NEAR(needle->transform()->localPosition().x, 100.0f, 4.0f);

    // Scale 0 stops game time, which the needle follows, while the hand runs on unscaled time and
    // must keep moving.
    h.engine().clock().SetTimeScale(0);
    float heldX = needle->transform()->localPosition().x, handX = hand->transform()->localPosition().x;
    h.Step(15);
    EXPECT_EQ(needle->transform()->localPosition().x, heldX);
    EXPECT_NE(hand->transform()->localPosition().x, handX);
}

TEST(AnimatorData, BadControllersAreReportedNotFatal) {
    Harness h;
    // Loading still returns true; each broken reference is reported in the log instead.
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"name": "A", "components": [{"type": "Animator", "controller": {
         "defaultState": "Nope", "states": [{"name": "S"}],
         "transitions": [{"from": "S", "to": "Missing"}, {"from": "S", "to": "S", "conditions": [{"parameter": "Ghost"}]}]}}]},
      {"name": "B", "components": [{"type": "Animator", "controllerFile": "does-not-exist"}]}]})"));
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "unknown state \"Missing\""));
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "default state \"Nope\""));
    EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "no parameter \"Ghost\""));
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "does-not-exist"));
    auto* a = h.world().Find("A")->GetComponent<Animator>();
    a->SetTrigger("Unknown");
    h.Step(5);
    // The named default does not exist, so the animator falls back to the one state it has.
    EXPECT_TRUE(a->IsInState("S"));
    EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "no parameter \"Unknown\""));
    h.world().Find("B")->GetComponent<Animator>()->SetBool("X", true);  // no controller: only a warning
}

TEST(AnimatorData, AnEventWithoutReceiverWarns) {
    Harness h;
    GameObject* go = h.Create("Box");
    AnimatorController c;
    AnimatorState s;
    s.name = "Go";
    // An event at time 0 sits on the clip's very start, so a check for times strictly after the
    // previous position would miss it. The count of 1 also shows it does not repeat over three
    // steps.
    s.clip.events = {{0.0f, "Missing"}};
    c.states.push_back(s);
    go->AddComponent<Animator>()->SetController(std::make_shared<AnimatorController>(c));
    h.Step(3);
    EXPECT_EQ(h.log().Count(LogLevel::Warning, "Missing on \"Box\" has no receiver"), 1);
}

TEST(AnimatorData, ParametersSetBeforeTheFirstActivationStaySet) {
    Harness h;
    GameObject* go = h.Create("Lipstick");
    // Deactivated before the Animator is added, so the component is set up without ever having
    // been active.
    go->SetActive(false);
    auto* a = go->AddComponent<Animator>();
    AnimatorController c;
    c.parameters = {{"IsChild", AnimatorParameterType::Bool, 0}};
    c.states = {{"Idle", {}, 1}, {"Child", {}, 1}};
    c.transitions = {{"Idle", "Child", {{"IsChild", AnimatorConditionMode::If, 0}}, false, 1, true}};
    a->SetController(std::make_shared<AnimatorController>(c));
    a->SetBool("IsChild", true);
    h.Step(3);
    EXPECT_TRUE(a->IsInState("Idle"));  // inactive: nothing runs
    go->SetActive(true);
    // Activation must not put IsChild back to its declared 0, which would leave the machine in
    // Idle.
    h.Step();
    EXPECT_TRUE(a->IsInState("Child"));
}

TEST(AnimatorUi, ClipsDriveWidgetProperties) {
    Harness h;
    GameObject* canvas = h.Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* counter = h.Create("X", canvas);
    counter->AddComponent<RectTransform>()->SetAnchoredPosition({10, 20});
    auto* img = counter->AddComponent<Image>();
    AnimatorController c;
    AnimatorState s;
    s.name = "Pulse";
    s.clip.curves = {{"", "color", {{0, {1, 1, 1, 1}, 4}, {1, {1, 0, 0, 0}, 4}}, false},
                     {"", "fillAmount", {{0, {0}, 1}, {1, {2}, 1}}, false},
                     {"", "anchoredPosition", {{0, {0, 0}, 2}, {1, {100, 50}, 2}}, false},
                     {"", "nothingTakesThis", {{0, {0}, 1}}, false}};
    c.states.push_back(s);
    counter->AddComponent<Animator>()->SetController(std::make_shared<AnimatorController>(c));
    h.StepSeconds(0.5);
    // Halfway, green is 0.5 and fillAmount is 0.5 * 2 = 1. Both margins allow 0.03 s of step
    // error, doubled for fillAmount because its range is 2.
    EXPECT_NEAR(img->color.g, 0.5f, 0.03f);
    EXPECT_NEAR(img->fillAmount(), 1.0f, 0.06f);
    h.StepSeconds(0.6);
    EXPECT_EQ(img->color, (Color{1, 0, 0, 0}));
    EXPECT_EQ(img->fillAmount(), 1.0f);  // the widget's own clamp still holds
    // Curve values replace the starting (10, 20); adding to it would give (110, 70).
    EXPECT_EQ(counter->GetComponent<RectTransform>()->anchoredPosition(), (Vector2{100, 50}));
    // The unknown property is met on many steps but reported once, which keeps the log readable.
    EXPECT_EQ(h.log().Count(LogLevel::Warning, "takes \"nothingTakesThis\""), 1);
}

}  // namespace
