// Trigger and collision events through a real engine: when they are raised, to whom, and what a callback may do.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/Harness.h"

namespace lip {
namespace {

// Writes down what its object hears as short strings, so a whole history can be compared in one
// check. Triggers give "enter" and "exit"; collisions give "hit", "stay" and "part". Each is
// followed by the name of the other side's object.
class ContactProbe : public Component {
    LIP_COMPONENT(ContactProbe, Component)
public:
    std::vector<std::string> events;
    std::function<void(Collider*)> onTriggerEnter;
    std::function<void(const Collision&)> onCollisionEnter;
    std::vector<Collision> collisions;  // enter and stay, in order

    // The event is recorded before the hook runs, so it is in the list even when the hook
    // deactivates or destroys something.
    void OnTriggerEnter(Collider* other) override {
        events.push_back("enter " + other->gameObject()->name);
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerExit(Collider* other) override { events.push_back("exit " + other->gameObject()->name); }
    void OnCollisionEnter(const Collision& c) override {
        events.push_back("hit " + c.gameObject()->name);
        collisions.push_back(c);
        if (onCollisionEnter) onCollisionEnter(c);
    }
    void OnCollisionStay(const Collision& c) override {
        events.push_back("stay " + c.gameObject()->name);
        collisions.push_back(c);
    }
    void OnCollisionExit(const Collision& c) override { events.push_back("part " + c.gameObject()->name); }
};
// Registration also lets scene data create the probe by its type name, as the scene test below
// does.
LIP_REGISTER_COMPONENT(ContactProbe)

using Events = std::vector<std::string>;

class PhysicsEvents : public ::testing::Test {
protected:
    test::Harness h;

    // Makes a box with a probe attached. Boxes are one unit wide at scale 1, so centres 0.5 apart
    // overlap and centres 1 apart just touch. Nothing is raised until the next step.
    GameObject* Box(const std::string& name, Vector3 pos, bool trigger, bool isStatic = false) {
        GameObject* go = h.Create(name);
        go->transform()->SetPosition(pos);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetIsTrigger(trigger);
        box->SetIsStatic(isStatic);
        go->AddComponent<ContactProbe>();
        return go;
    }
    // The object must carry a probe, as the result is dereferenced unchecked. Where there are two,
    // this gives the one added first.
    static ContactProbe& Probe(GameObject* go) { return *go->GetComponent<ContactProbe>(); }
};

// Each case starts with a static trigger "Gate" at the origin and a moving box "Item" well away from it.
struct EnterCase {
    const char* name;
    std::function<void(test::Harness&, GameObject* gate, GameObject* item)> script;
    Events gate;  // what the trigger hears
    Events item;  // what the other one hears
};

// Every case gets an engine of its own. The step before the script lets both objects settle while
// apart, so whatever is heard afterwards comes from the script.
TEST(PhysicsEnterRules, Table) {
    // At x 0.5 the unit boxes overlap by half; at x 10 they are far apart.
    auto into = [](GameObject* item) { item->transform()->SetPosition({0.5f, 0, 0}); };
    auto away = [](GameObject* item) { item->transform()->SetPosition({10, 0, 0}); };
    const std::vector<EnterCase> cases = {
        {"enters once and stays silent",
         [&](test::Harness& h, GameObject*, GameObject* item) {
             into(item);
             h.Step(5);
         },
         {"enter Item"}, {"enter Gate"}},
        {"re-enters after leaving",
         [&](test::Harness& h, GameObject*, GameObject* item) {
             into(item);
             h.Step(2);
             away(item);
             h.Step(2);
             into(item);
             h.Step(2);
         },
         {"enter Item", "exit Item", "enter Item"}, {"enter Gate", "exit Gate", "enter Gate"}},
        {"re-enters after the collider was disabled and enabled",
         [&](test::Harness& h, GameObject*, GameObject* item) {
             into(item);
             h.Step();
             // Disabling drops the pair without an exit for either side. Enabling makes it a new
             // pair, which is why the lists hold two enters in a row.
             item->GetComponent<BoxCollider>()->SetEnabled(false);
             h.Step(2);
             item->GetComponent<BoxCollider>()->SetEnabled(true);
             h.Step(2);
         },
         {"enter Item", "enter Item"}, {"enter Gate", "enter Gate"}},
        {"re-enters after the trigger's object was deactivated and activated",
         [&](test::Harness& h, GameObject* gate, GameObject* item) {
             into(item);
             h.Step();
             // The same rule seen from the trigger's side: leaving the world by deactivation is
             // silent, and coming back counts as a fresh entry.
             gate->SetActive(false);
             h.Step(2);
             gate->SetActive(true);
             h.Step(2);
         },
         {"enter Item", "enter Item"}, {"enter Gate", "enter Gate"}},
        {"a disable and enable between two steps still counts as leaving",
         [&](test::Harness& h, GameObject*, GameObject* item) {
             into(item);
             h.Step();
             // No step falls between the two calls, so the positions alone show no change. The
             // second enter proves that going inactive forgets the pair at once.
             item->SetActive(false);
             item->SetActive(true);
             h.Step();
         },
         {"enter Item", "enter Item"}, {"enter Gate", "enter Gate"}},
        {"an object destroyed before the step is silent",
         [&](test::Harness& h, GameObject*, GameObject* item) {
             into(item);
             // Overlapping by now, but marked before any step could notice, so the gate hears
             // nothing.
             Destroy(item);
             h.Step(3);
         },
         {}, {}},
        {"an object destroyed while inside raises no exit",
         [&](test::Harness& h, GameObject*, GameObject* item) {
             into(item);
             h.Step();
             // The gate keeps its one enter and gets no matching exit, so code that counts who is
             // inside has to handle destruction separately.
             Destroy(item);
             h.Step(3);
         },
         {"enter Item"}, {"enter Gate"}},
        {"nothing while time stands still",
         [&](test::Harness& h, GameObject*, GameObject* item) {
             Time::SetTimeScale(0);
             into(item);
             h.Step(3);
             // The time scale is set through a static call, not on this harness, so it is put back
             // before the next case runs.
             Time::SetTimeScale(1);
         },
         {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::Harness h;
        GameObject* gate = h.Create("Gate");
        auto* trig = gate->AddComponent<BoxCollider>();
        trig->SetIsTrigger(true);
        trig->SetIsStatic(true);
        auto* gateProbe = gate->AddComponent<ContactProbe>();
        GameObject* item = h.Create("Item");
        item->transform()->SetPosition({10, 0, 0});
        item->AddComponent<BoxCollider>();
        auto* itemProbe = item->AddComponent<ContactProbe>();
        // A script may destroy the item, after which the raw probe pointer would dangle. The
        // handle resolves to null instead. No script destroys the gate, so its probe can be read
        // directly.
        Handle itemHandle = itemProbe->GetHandle();
        h.Step();
        c.script(h, gate, item);
        EXPECT_EQ(gateProbe->events, c.gate);
        if (auto* p = static_cast<ContactProbe*>(ObjectRegistry::Resolve(itemHandle))) EXPECT_EQ(p->events, c.item);
        else EXPECT_TRUE(c.item.size() <= 1);  // destroyed: what it heard before went with it
    }
}

TEST_F(PhysicsEvents, TriggersMeetSolidsAndEachOtherButSolidsNeedABody) {
    GameObject* trigger = Box("Trigger", {0, 0, 0}, true);
    GameObject* other = Box("OtherTrigger", {0.5f, 0, 0}, true);
    // The walls sit five units above the triggers, so at first each pair can meet only within
    // itself.
    GameObject* wallA = Box("WallA", {0, 5, 0}, false);
    GameObject* wallB = Box("WallB", {0.5f, 5, 0}, false);
    h.Step(2);
    EXPECT_EQ(Probe(trigger).events, (Events{"enter OtherTrigger"}));
    EXPECT_EQ(Probe(other).events, (Events{"enter Trigger"}));
    EXPECT_TRUE(Probe(wallA).events.empty()) << "two solids without a body";
    EXPECT_TRUE(Probe(wallB).events.empty());

    // A solid entering the trigger fires a trigger event, not a collision.
    wallA->transform()->SetPosition({-0.4f, 0, 0});
    // The moved wall spans x -0.9 to 0.1. It overlaps the first trigger and also the second, which
    // begins at 0, so it hears two enters.
    h.Step();
    EXPECT_EQ(Probe(trigger).events, (Events{"enter OtherTrigger", "enter WallA"}));
    EXPECT_EQ(Probe(wallA).events, (Events{"enter Trigger", "enter OtherTrigger"}));
}

// Box pairs with a trigger are answered by a separating-axis test, other pairs by the contact manifolds; both must
// agree on which poses touch. Each pose is set up twice, far apart: once as two solids (one with a body), once with
// a trigger, and the enter events compared.
TEST_F(PhysicsEvents, TriggerBoxesTouchExactlyWhereSolidBoxesDo) {
    // A fixed seed repeats the same poses on each run, so a failing pose number can be looked up
    // again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto randomRotation = [&] {
        return Quaternion::Euler(unit(rng) * 360.0f, unit(rng) * 360.0f, unit(rng) * 360.0f);
    };
    struct Pose {
        Vector3 sizeA, sizeB, offset;
        Quaternion rotA, rotB;
    };
    // The checks at the end address poses 0 and 1 by index, so these two have to stay at the
    // front.
    std::vector<Pose> poses = {
        {{1, 1, 1}, {1, 1, 1}, {1.0f, 0, 0}, Quaternion::Identity(), Quaternion::Identity()},  // faces exactly together
        {{1, 1, 1}, {1, 1, 1}, {1.01f, 0, 0}, Quaternion::Identity(), Quaternion::Identity()},
        {{1, 1, 1}, {1, 1, 1}, {1.3f, 1.3f, 0}, Quaternion::Identity(), Quaternion::Euler(0, 0, 45)},  // corner in
        {{2, 0.5f, 1}, {1, 1, 3}, {0, 0, 0}, Quaternion::Identity(), Quaternion::Euler(0, 90, 0)},       // one inside
        // Edges crossed.
        {{1, 1, 1}, {1, 1, 1}, {1.2f, 1.2f, 0}, Quaternion::Euler(45, 0, 0), Quaternion::Euler(0, 45, 0)},
        {{1, 1, 1}, {1, 1, 1}, {1.0f, 1.0f, 0}, Quaternion::Euler(45, 0, 0), Quaternion::Euler(0, 45, 0)},
    };
    for (int i = 0; i < 300; ++i) {
        Vector3 sa{0.2f + unit(rng) * 2, 0.2f + unit(rng) * 2, 0.2f + unit(rng) * 2};
        Vector3 sb{0.2f + unit(rng) * 2, 0.2f + unit(rng) * 2, 0.2f + unit(rng) * 2};
        Vector3 dir = Vector3{unit(rng) - 0.5f, unit(rng) - 0.5f, unit(rng) - 0.5f}.Normalized();
        // Around the distance where they start to touch, for most orientations.
        float reach = (sa.Magnitude() + sb.Magnitude()) * 0.5f * (0.45f + unit(rng) * 0.6f);
        // Reach is half the sum of both diagonals times 0.45 to 1.05. For two unit cubes that is
        // about 0.78 to 1.82, from surely overlapping to surely apart, as beyond 1.73 even the
        // corners cannot meet.
        poses.push_back({sa, sb, dir * reach, randomRotation(), randomRotation()});
    }

    std::vector<std::pair<GameObject*, GameObject*>> solid, trigger;
    for (size_t i = 0; i < poses.size(); ++i) {
        const Pose& p = poses[i];
        for (int kind = 0; kind < 2; ++kind) {
            // One column per pose and one row per kind, 20 apart. With B at most about 4 from A
            // and neither box wider than a few units, neighbouring pairs cannot reach each other.
            const Vector3 at{float(i) * 20.0f, kind * 20.0f, 0};
            GameObject* a = Box("A", at, kind == 1);
            GameObject* b = Box("B", at + p.offset, false);
            a->transform()->SetLocalScale(p.sizeA);
            b->transform()->SetLocalScale(p.sizeB);
            a->transform()->SetRotation(p.rotA);
            b->transform()->SetRotation(p.rotB);
            // Two solids without a body raise nothing, so one side needs one. Both kinds get it,
            // which leaves the trigger flag as the only difference, and being kinematic it does
            // not move the pose.
            a->AddComponent<Rigidbody>()->isKinematic = true;
            (kind == 0 ? solid : trigger).emplace_back(a, b);
        }
    }
    // One step is enough: a touching pair raises its enter or hit in it, so an empty list means
    // apart.
    h.Step();
    int touching = 0;
    for (size_t i = 0; i < poses.size(); ++i) {
        const bool solidTouch = !Probe(solid[i].first).events.empty();
        const bool triggerTouch = !Probe(trigger[i].first).events.empty();
        EXPECT_EQ(triggerTouch, solidTouch) << "pose " << i;
        // Both sides of a trigger pair must have heard the same thing.
        EXPECT_EQ(Probe(trigger[i].second).events.empty(), !triggerTouch) << "pose " << i;
        touching += solidTouch;
    }
    // Agreement alone would allow both methods to be wrong together, so two poses are pinned: a
    // distance of 1.0 touches and 1.01 does not.
    EXPECT_TRUE(Probe(trigger[0].first).events.size() == 1) << "faces exactly together touch";
    EXPECT_TRUE(Probe(trigger[1].first).events.empty());
    // The random poses straddle the boundary: a sweep that lands all on one side checks nothing.
    EXPECT_GT(touching, 60);
    EXPECT_LT(touching, int(poses.size()) - 60);
}

// A box pair that turns into a trigger pair leaves its old contact manifold behind; it must not read as touching.
TEST_F(PhysicsEvents, ABoxPairThatBecomesATriggerPairForgetsItsOldContacts) {
    GameObject* a = Box("A", {0, 0, 0}, false);
    GameObject* b = Box("B", {0.9f, 0, 0}, false);
    a->AddComponent<Rigidbody>()->isKinematic = true;
    // The boxes overlap by 0.1 here, which builds the contacts that are to be forgotten later.
    h.Step();
    ASSERT_EQ(Probe(a).events, (Events{"hit B"}));
    a->GetComponent<BoxCollider>()->SetIsTrigger(true);
    b->transform()->SetPosition({1.02f, 0, 0});  // apart, but close enough that the manifold is kept
    h.Step(2);
    // The old collision ends with its own "part", and no "enter" follows, since the boxes are now
    // 0.02 apart.
    EXPECT_EQ(Probe(a).events, (Events{"hit B", "part B"}));
    b->transform()->SetPosition({0.9f, 0, 0});
    h.Step();
    // Back in overlap, the same pair now reports as a trigger.
    EXPECT_EQ(Probe(a).events, (Events{"hit B", "part B", "enter B"}));
}

TEST_F(PhysicsEvents, TwoStaticCollidersNeverMeet) {
    // Both are triggers, which would meet if they could move, so it is the static flag that keeps
    // them silent.
    GameObject* a = Box("A", {0, 0, 0}, true, true);
    Box("B", {0.5f, 0, 0}, true, true);
    h.Step(2);
    EXPECT_TRUE(Probe(a).events.empty());
}

TEST_F(PhysicsEvents, SolidContactWithABodyRaisesEnterStayAndExitWithContacts) {
    GameObject* floor = Box("Floor", {0, 0, 0}, false, true);
    // Scaling the unit box puts the floor's top face at y 0.5. The ball's lowest point is at 0.9 -
    // 0.5 = 0.4.
    floor->transform()->SetLocalScale({10, 1, 10});
    GameObject* ball = h.Create("Ball");
    ball->transform()->SetPosition({0, 0.9f, 0});  // 0.1 into the floor's top face
    ball->AddComponent<SphereCollider>();
    auto* body = ball->AddComponent<Rigidbody>();
    body->isKinematic = true;
    // A kinematic body is not moved by its velocity, so the ball stays in place and the value
    // shows up only as the relative velocity of the contact.
    body->velocity = {0, -2, 0};
    auto* ballProbe = ball->AddComponent<ContactProbe>();

    h.Step(2);
    ASSERT_EQ(ballProbe->events, (Events{"hit Floor", "stay Floor"}));
    EXPECT_EQ(Probe(floor).events, (Events{"hit Ball", "stay Ball"}));

    // Refers into the probe's vector, and another stay event would append to it and could move its
    // contents. Use it only before the next step.
    const Collision& c = ballProbe->collisions.front();
    EXPECT_EQ(c.collider.Get(), floor->GetComponent<Collider>());
    EXPECT_EQ(c.rigidbody.Get(), nullptr);
    // Velocity of the other side minus one's own: 0 - (-2) = 2 for the ball. The floor sees -2 - 0
    // = -2.
    EXPECT_NEAR(c.relativeVelocity.y, 2.0f, 1e-5f) << "the floor seen from the ball comes up at it";
    ASSERT_GE(c.contactCount(), 1);
    EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-3f) << "pushes the ball out of the floor";
    // The tolerance takes in both surfaces, the ball's bottom at 0.4 and the floor's top at 0.5.
    EXPECT_NEAR(c.contacts[0].point.y, 0.45f, 0.06f);
    EXPECT_NEAR(c.contacts[0].separation, -0.1f, 0.02f);
    EXPECT_EQ(c.contacts[0].thisCollider.Get(), ball->GetComponent<Collider>());

    // The same contact from the other side: velocity and normal change sign, and the body is now
    // the ball's.
    const Collision& fromFloor = Probe(floor).collisions.front();
    EXPECT_NEAR(fromFloor.relativeVelocity.y, -2.0f, 1e-5f);
    EXPECT_EQ(fromFloor.rigidbody.Get(), body);
    ASSERT_GE(fromFloor.contactCount(), 1);
    EXPECT_NEAR(fromFloor.contacts[0].normal.y, -1.0f, 1e-3f);

    // Well clear of the floor. Two steps show that the parting is reported once and not repeated.
    ball->transform()->SetPosition({0, 3, 0});
    h.Step(2);
    EXPECT_EQ(ballProbe->events, (Events{"hit Floor", "stay Floor", "part Floor"}));
}

TEST_F(PhysicsEvents, ChildCollidersReportToTheirBodyAndDisabledComponentsStillHear) {
    GameObject* gate = Box("Gate", {0, 0, 0}, true, true);
    GameObject* root = h.Create("Lipstick");
    root->transform()->SetPosition({5, 0, 0});
    root->AddComponent<Rigidbody>()->isKinematic = true;
    auto* rootProbe = root->AddComponent<ContactProbe>();
    // Disabling the probe does not stop its events, unlike disabling a collider, which takes the
    // shape out of the world.
    rootProbe->SetEnabled(false);
    // The collider sits on the child, which has no body of its own and so belongs to the one on
    // its parent.
    GameObject* hitbox = h.Create("Hitbox", root);
    hitbox->AddComponent<BoxCollider>();
    h.Step();
    root->transform()->SetPosition({0.5f, 0, 0});
    h.Step();
    EXPECT_EQ(rootProbe->events, (Events{"enter Gate"}));
    // The trigger is told of the collider that touched it, so it hears the child's name and not
    // that of the object with the body.
    EXPECT_EQ(Probe(gate).events, (Events{"enter Hitbox"}));
    EXPECT_EQ(hitbox->GetComponent<Collider>()->attachedRigidbody(), root->GetComponent<Rigidbody>());
}

TEST_F(PhysicsEvents, ACallbackThatDestroysTheOtherSilencesIt) {
    GameObject* gate = Box("Gate", {0, 0, 0}, true, true);
    GameObject* a = Box("A", {0.2f, 0, 0}, false);
    GameObject* b = Box("B", {-0.2f, 0, 0}, false);
    // The gate hears about both; on the first it destroys both items.
    Probe(gate).onTriggerEnter = [&](Collider*) {
        Destroy(a);
        Destroy(b);
    };
    // Taken before the step, because by its end the probes are gone and cannot be asked for a
    // handle.
    Handle pa = Probe(a).GetHandle(), pb = Probe(b).GetHandle();
    h.Step();
    // Which item comes first does not matter: the first callback marks both, and the pair still
    // waiting is then skipped.
    EXPECT_EQ(Probe(gate).events.size(), 1u) << "the second item was marked for destruction in the first callback";
    EXPECT_EQ(ObjectRegistry::Resolve(pa), nullptr);
    EXPECT_EQ(ObjectRegistry::Resolve(pb), nullptr);
    h.Step(2);
    EXPECT_EQ(Probe(gate).events.size(), 1u) << "no exit for destroyed objects";
}

TEST_F(PhysicsEvents, ACallbackMayDeactivateItsOwnObjectMidDelivery) {
    GameObject* gate = Box("Gate", {0, 0, 0}, true, true);
    // A second listener on the same object shows whether delivery goes on after the first has
    // switched the object off.
    auto* second = gate->AddComponent<ContactProbe>();
    Probe(gate).onTriggerEnter = [&](Collider*) { gate->SetActive(false); };
    GameObject* item = Box("Item", {0.2f, 0, 0}, false);
    h.Step();
    EXPECT_EQ(Probe(gate).events, (Events{"enter Item"}));
    EXPECT_TRUE(second->events.empty()) << "its object left the world before the second component's turn";
    EXPECT_TRUE(Probe(item).events.empty()) << "the gate was gone before the item's side was raised";
    // Without this the gate would switch itself off again on the next enter, and the second probe
    // would still hear nothing.
    Probe(gate).onTriggerEnter = nullptr;
    gate->SetActive(true);
    h.Step();
    // Going inactive ended the pair, so the item, still inside, enters anew and this time every
    // listener is reached.
    EXPECT_EQ(second->events, (Events{"enter Item"}));
}

TEST_F(PhysicsEvents, ACallbackMayCreateCollidersWhichJoinTheNextStep) {
    GameObject* gate = Box("Gate", {0, 0, 0}, true, true);
    GameObject* spawned = nullptr;
    Probe(gate).onTriggerEnter = [&](Collider*) {
        // The spawned box enters the gate too and calls this hook again. Without the guard each
        // arrival would create another box.
        if (spawned) return;
        spawned = Box("Spawned", {0.1f, 0, 0}, false);
    };
    Box("Item", {0.2f, 0, 0}, false);
    h.Step();
    EXPECT_EQ(Probe(gate).events, (Events{"enter Item"}));
    h.Step();
    EXPECT_EQ(Probe(gate).events, (Events{"enter Item", "enter Spawned"}));
    ASSERT_NE(spawned, nullptr);
    // It overlaps the item as well, but two solids without a body raise nothing, so the gate is
    // the only one it hears.
    EXPECT_EQ(Probe(spawned).events, (Events{"enter Gate"}));
}

TEST_F(PhysicsEvents, BodiesFallWithGravityAndStandStillWithTimeStopped) {
    GameObject* thrown = h.Create("Thrown");
    auto* body = thrown->AddComponent<Rigidbody>();
    body->velocity = {3, 0, 0};
    h.Step(60);
    // Velocity first, then position, each 1/60 s.
    const float expectedY = -9.81f * (60.0f * 61.0f / 2.0f) / 3600.0f;
    EXPECT_NEAR(thrown->transform()->position().x, 3.0f, 1e-3f);
    // Steps 1 to 60 add up to 1830, so the fall is 9.81 * 1830 / 3600, about 4.99. Moving first
    // and then adding the velocity would give about 4.82, far outside the tolerance.
    EXPECT_NEAR(thrown->transform()->position().y, expectedY, 1e-2f);
    EXPECT_NEAR(body->velocity.y, -9.81f, 1e-3f);

    Time::SetTimeScale(0);
    Vector3 before = thrown->transform()->position();
    h.Step(10);
    EXPECT_EQ(thrown->transform()->position(), before);
    Time::SetTimeScale(1);

    // The body still has its speed from the fall, yet as a kinematic one it must not move even
    // with time running again.
    body->isKinematic = true;
    h.Step(10);
    EXPECT_EQ(thrown->transform()->position(), before);
}

TEST(PhysicsScenes, CollidersAndBodiesLoadFromSceneDataAndCopyWithInstantiate) {
    test::Harness h;
    ASSERT_TRUE(h.LoadSceneText(R"({"name": "Track", "objects": [
      {"id": 1, "name": "Gate", "transform": {"position": [0, 0, 0]},
       "components": [{"type": "BoxCollider", "isTrigger": true, "isStatic": true, "size": [2, 1, 1]},
                      {"type": "ContactProbe"}]},
      {"id": 2, "name": "Runner", "transform": {"position": [5, 0, 0]},
       "components": [{"type": "SphereCollider", "radius": 0.25, "center": [0, 1, 0]},
                      {"type": "Rigidbody", "isKinematic": true, "useGravity": false, "velocity": [1, 0, 0]}]}
    ]})"));
    GameObject* gate = h.world().Find("Gate");
    GameObject* runner = h.world().Find("Runner");
    // Stops here if either object is missing, as both are dereferenced below.
    ASSERT_TRUE(gate && runner);
    auto* box = gate->GetComponent<BoxCollider>();
    EXPECT_TRUE(box->isTrigger());
    EXPECT_TRUE(box->isStatic());
    EXPECT_EQ(box->size(), (Vector3{2, 1, 1}));
    EXPECT_EQ(runner->GetComponent<SphereCollider>()->center(), (Vector3{0, 1, 0}));
    EXPECT_TRUE(runner->GetComponent<Rigidbody>()->isKinematic);

    // The numbers depend on the loaded values. The sphere's centre comes to y -1 + 1 = 0 and it
    // starts at x 0.9 - 0.25 = 0.65, inside a gate reaching to 1 but outside one of default width,
    // which ends at 0.5.
    GameObject* copy = Instantiate(runner, Vector3{0.9f, -1, 0}, Quaternion::Identity());
    h.Step();
    // The copy's sphere sits at y 0 thanks to its centre, and reaches into the gate's widened box.
    EXPECT_EQ(gate->GetComponent<ContactProbe>()->events, (Events{"enter " + copy->name}));
}

TEST(PhysicsLifetime, TheWorldComesWithTheFirstColliderAndGoesWithTheLast) {
    // Holds only if earlier tests left no collider behind. Their harnesses go at the end of each
    // test and take the colliders with them.
    EXPECT_EQ(PhysicsWorld::Current(), nullptr);
    {
        test::Harness h;
        GameObject* go = h.Create("Box");
        go->AddComponent<BoxCollider>();
        ASSERT_NE(PhysicsWorld::Current(), nullptr);
        EXPECT_EQ(PhysicsWorld::Current()->colliderCount(), 1);
        h.Step();
        Destroy(go);
        h.Step();
        // The destroy ran within the step, and with the last collider gone the world went as well.
        // The next collider has to bring up a new one.
        EXPECT_EQ(PhysicsWorld::Current(), nullptr);
        h.Create("Again")->AddComponent<SphereCollider>();
        h.Step();
        EXPECT_NE(PhysicsWorld::Current(), nullptr);
    }
    EXPECT_EQ(PhysicsWorld::Current(), nullptr) << "the engine's shutdown took the last collider";
    {
        // A query right after a Destroy must not keep an emptied world past its engine.
        test::Harness h;
        GameObject* go = h.Create("Box");
        go->AddComponent<BoxCollider>();
        Destroy(go);
        RaycastHit hit;
        // The ray points straight at the box, so the miss shows that an object marked for
        // destruction is already out of queries.
        EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
    }
    EXPECT_EQ(PhysicsWorld::Current(), nullptr);
    // A later engine gets a world of its own that runs in its frames.
    test::Harness next;
    GameObject* gate = next.Create("Gate");
    gate->AddComponent<BoxCollider>()->SetIsTrigger(true);
    auto* probe = gate->AddComponent<ContactProbe>();
    next.Create("Item")->AddComponent<SphereCollider>();
    next.Step();
    // The event proves that the new world is stepped by the new engine, and not merely that it
    // exists.
    EXPECT_EQ(probe->events, (Events{"enter Item"}));
}

}  // namespace
}  // namespace lip
