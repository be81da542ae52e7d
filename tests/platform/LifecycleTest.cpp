/*
 * Tests the order of component callbacks, first in small scenes and then under random load.
 * Recorder components append each callback to a shared event list; a test changes the scene, steps
 * the Harness and compares the list with what it expects. In the stress test, Chaos components
 * destroy, copy, re-parent and toggle objects from inside their own callbacks, while a set of dead
 * addresses reveals callbacks on destroyed components. Both parts keep state in globals or
 * statics, which a test must clear or set before relying on it.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "platform/core/ComponentType.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// Shared by every Recorder in the process, so entries from an earlier test stay until cleared;
// tests that compare the whole list clear it first.
std::vector<std::string> g_events;

class Recorder : public Component {
    LIP_COMPONENT(Recorder, Component)
public:
    std::string label = "R";
    void Awake() override { g_events.push_back(label + ".Awake"); }
    void OnEnable() override { g_events.push_back(label + ".OnEnable"); }
    void Start() override { g_events.push_back(label + ".Start"); }
    void Update() override { g_events.push_back(label + ".Update"); }
    void LateUpdate() override { g_events.push_back(label + ".LateUpdate"); }
    void OnDisable() override { g_events.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(label + ".OnDestroy"); }
    static void Describe(Fields<Recorder>& f) { f.Field("label", &Recorder::label); }
};
LIP_REGISTER_COMPONENT(Recorder)

std::vector<std::string> Take() {
    auto e = g_events;
    g_events.clear();
    return e;
}

using Events = std::vector<std::string>;

TEST(Lifecycle, OrderFromCreationToDestruction) {
    Harness h;
    g_events.clear();
    GameObject* go = h.Create("A");
    go->AddComponent<Recorder>();
    struct Step {
        const char* what;
        std::function<void()> action;
        Events expected;
    };
    // Rows run in sequence on one object, each starting from the state the previous one left. The
    // first has no action, because AddComponent above already ran Awake and OnEnable. Destroy
    // alone logs nothing; the next Step leaves out Update and LateUpdate and ends with OnDisable
    // and OnDestroy.
    std::vector<Step> steps = {
        {"added to an active object", [] {}, {"R.Awake", "R.OnEnable"}},
        {"first frame", [&] { h.Step(); }, {"R.Start", "R.Update", "R.LateUpdate"}},
        {"second frame", [&] { h.Step(); }, {"R.Update", "R.LateUpdate"}},
        {"deactivate", [&] { go->SetActive(false); }, {"R.OnDisable"}},
        {"inactive frame", [&] { h.Step(); }, {}},
        {"reactivate: no second Awake or Start", [&] { go->SetActive(true); }, {"R.OnEnable"}},
        {"frame after reactivation", [&] { h.Step(); }, {"R.Update", "R.LateUpdate"}},
        {"destroy waits for the end of the frame", [&] { Destroy(go); }, {}},
        {"the frame skips it, then destroys it", [&] { h.Step(); }, {"R.OnDisable", "R.OnDestroy"}},
        {"nothing after destruction", [&] { h.Step(3); }, {}},
    };
    for (auto& s : steps) {
        s.action();
        EXPECT_EQ(Take(), s.expected) << s.what;
    }
}

TEST(Lifecycle, InactiveAndDisabledComponentsWaitForActivation) {
    Harness h;
    g_events.clear();
    GameObject* parent = h.Create("P");
    parent->SetActive(false);
    GameObject* child = h.Create("C", parent);
    auto* r = child->AddComponent<Recorder>();
    EXPECT_EQ(Take(), Events{}) << "no Awake while the parent is inactive";
    EXPECT_FALSE(child->activeInHierarchy());
    // Disabling before the parent becomes active pulls the callbacks apart: activation runs Awake
    // alone, enabling later runs OnEnable, and Start waits for the frame after that.
    r->SetEnabled(false);
    parent->SetActive(true);
    EXPECT_EQ(Take(), Events{"R.Awake"}) << "a disabled component wakes but is not enabled";
    h.Step();
    EXPECT_EQ(Take(), Events{});
    r->SetEnabled(true);
    EXPECT_EQ(Take(), Events{"R.OnEnable"});
    h.Step();
    EXPECT_EQ(Take(), (Events{"R.Start", "R.Update", "R.LateUpdate"}));
}

TEST(Lifecycle, DestroyingAParentDestroysChildrenAndHandlesReadNull) {
    Harness h;
    GameObject* parent = h.Create("P");
    GameObject* child = h.Create("C", parent);
    auto* rec = child->AddComponent<Recorder>();
    // Only the parent is destroyed directly; the child and its component have to follow, which
    // their handles show once the frame has ended.
    Ref<GameObject> refParent(parent), refChild(child);
    Ref<Recorder> refRec(rec);
    Destroy(parent);
    EXPECT_TRUE(refChild) << "still alive until the end of the frame";
    h.Step();
    EXPECT_FALSE(refParent);
    EXPECT_FALSE(refChild);
    EXPECT_FALSE(refRec);
    EXPECT_THROW((void)refRec->label, MissingReferenceError);
    EXPECT_EQ(h.world().activeScene().objectCount(), 0u);
}

// A component that adds, destroys and deactivates during passes, to check the snapshot rules.
class Spawner : public Component {
    LIP_COMPONENT(Spawner, Component)
public:
    int updates = 0;
    void Update() override {
        ++updates;
        if (updates == 1) {
            GameObject* go = Engine::Current()->world().CreateObject("Spawned");
            // Inactive during setup: on an active object AddComponent would run Awake and OnEnable
            // at once, and they would be recorded under the default label R instead of S.
            go->SetActive(false);
            go->AddComponent<Recorder>()->label = "S";
            go->SetActive(true);
        }
    }
};
LIP_REGISTER_COMPONENT(Spawner)

TEST(Lifecycle, ComponentsAddedDuringUpdateStartNextFrame) {
    Harness h;
    h.Create("Spawner")->AddComponent<Spawner>();
    g_events.clear();
    h.Step();
    EXPECT_EQ(Take(), (Events{"S.Awake", "S.OnEnable"}))
        << "a component created during Update waits for its Start before Update and LateUpdate";
    h.Step();
    EXPECT_EQ(Take(), (Events{"S.Start", "S.Update", "S.LateUpdate"}));
}

TEST(Lifecycle, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    class Thrower : public Component {
    public:
        void Update() override { throw std::runtime_error("boom"); }
    };
    Harness h;
    h.Create("T")->AddComponent<Thrower>();
    auto* r = h.Create("R")->AddComponent<Recorder>();
    g_events.clear();
    h.Step();
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "boom"));
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "R.Update"), g_events.end());
    (void)r;
}

// ---- Stress: a seeded storm of destroy, deactivate, instantiate and re-parent during callbacks ----

std::set<const void*> g_dead;
int g_callbacksOnDead = 0;
int g_nextLabel = 0;

class Chaos : public Component {
    LIP_COMPONENT(Chaos, Component)
public:
    // Points at a local of the test, as does pool. Roll dereferences it unchecked, so both are set
    // before the first Chaos is created.
    static std::mt19937* rng;
    static std::vector<Ref<GameObject>>* pool;
    Ref<GameObject> friendObj;
    int mode = 0;
    Chaos() { g_dead.erase(this); }  // the allocator may hand out a dead one's address again

    void Check() {
        if (g_dead.count(this)) ++g_callbacksOnDead;
    }
    void Awake() override { Check(); }
    void OnEnable() override {
        Check();
        // Mode is still 0 while AddComponent enables a new Chaos, since callers can set it only
        // afterwards, so creating one this way doesn't trigger a change here.
        if (mode == 1 && Roll(10) == 0) Act();
    }
    void OnDisable() override {
        Check();
        if (Roll(20) == 0) Act();
    }
    void Start() override { Check(); }
    void Update() override {
        Check();
        if (Roll(4) == 0) Act();
    }
    void LateUpdate() override { Check(); }
    void OnDestroy() override {
        Check();
        // Marked dead after its own check but before Act, so a second OnDestroy, or a callback
        // that Act sets off on this component, is counted.
        g_dead.insert(this);
        if (Roll(10) == 0) Act();
    }
    // Both ends of the distribution are included, so the result lies in 0 to n - 1 and Roll(10) ==
    // 0 holds one time in ten. n must be at least 1.
    int Roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(*rng); }
    // Returns null for an empty pool, where Roll(0) would have no valid range, and for a handle
    // whose object has died since the pool was last pruned. Callers therefore test the result.
    GameObject* Pick() {
        if (pool->empty()) return nullptr;
        auto& r = (*pool)[static_cast<size_t>(Roll(static_cast<int>(pool->size())))];
        return r.Get();
    }
    // Draws one of seven changes. A change can run callbacks on the spot, as SetActive(false) runs
    // OnDisable, and those may call Act again, so changes nest inside each other.
    void Act() {
        World& w = Engine::Current()->world();
        GameObject* target = Pick();
        switch (Roll(7)) {
            case 0:
                if (target) w.Destroy(target);
                break;
            case 1:
                if (target) target->SetActive(!target->activeSelf());
                break;
            case 2:
                // The cap stops copies and new children from multiplying over the run. Dead
                // handles count towards it until the test prunes the pool after the frame.
                if (target && pool->size() < 150) {
                    GameObject* copy = w.Instantiate(target);
                    pool->push_back(copy);
                }
                break;
            case 3:
                if (target) {
                    // Picked independently, so it may be target itself or one of its descendants;
                    // SetParent gets such pairs too.
                    GameObject* other = Pick();
                    target->transform()->SetParent(other ? other->transform() : nullptr, Roll(2) == 0);
                }
                break;
            case 4:
                if (target && pool->size() < 150) {
                    GameObject* go = w.CreateObject("n" + std::to_string(g_nextLabel++), target->transform());
                    go->AddComponent<Chaos>()->friendObj = target;
                    pool->push_back(go);
                }
                break;
            case 5:
                if (friendObj) friendObj->transform()->SetLocalPosition({1, 2, 3});
                break;
            case 6:
                if (target)
                    if (auto* c = target->GetComponent<Chaos>()) c->SetEnabled(!c->enabled());
                break;
        }
    }
    static void Describe(Fields<Chaos>& f) { f.Field("friendObj", &Chaos::friendObj).Field("mode", &Chaos::mode); }
};
LIP_REGISTER_COMPONENT(Chaos)
std::mt19937* Chaos::rng = nullptr;
std::vector<Ref<GameObject>>* Chaos::pool = nullptr;

TEST(LifecycleStress, TenThousandFramesOfChurn) {
    // The fixed seed gives the same random stream in each run, which helps to reproduce a failure.
    std::mt19937 rng(12345);
    std::vector<Ref<GameObject>> pool;
    Harness h;  // after rng and pool: shutdown callbacks still use them
    Chaos::rng = &rng;
    Chaos::pool = &pool;
    g_dead.clear();
    g_callbacksOnDead = 0;
    for (int i = 0; i < 40; ++i) {
        GameObject* go = h.Create("o" + std::to_string(i));
        auto* c = go->AddComponent<Chaos>();
        c->mode = i % 2;
        pool.push_back(go);
    }
    std::vector<std::pair<Ref<GameObject>, const GameObject*>> watched;
    for (int frame = 0; frame < 10000; ++frame) {
        h.Step();
        // Forget the dead; every handle to them must read null now.
        std::erase_if(pool, [](const Ref<GameObject>& r) { return !r; });
        for (auto& [ref, raw] : watched) ASSERT_FALSE(ref) << "a handle to a destroyed object still resolves";
        watched.clear();
        // Random destruction can drain the pool, and with few objects left the later frames would
        // test little.
        if (pool.size() < 10)
            for (int i = 0; i < 10; ++i) {
                GameObject* go = h.Create("r" + std::to_string(g_nextLabel++));
                go->AddComponent<Chaos>();
                pool.push_back(go);
            }
        if (frame % 100 == 0 && !pool.empty()) {
            // The front handle is live: dead ones were just erased, and components added by the
            // refill don't act while being enabled. The victim dies by the end of the Step below,
            // so the next pass must find its handle null.
            GameObject* victim = pool.front().Get();
            watched.push_back({victim, victim});
            Destroy(victim);
            h.Step();
        }
    }
    // Read while h still exists, so callbacks during shutdown aren't part of this count.
    EXPECT_EQ(g_callbacksOnDead, 0);
}

}  // namespace
