// The world's registries of live components: after every kind of change, and during a pass that changes things,
// a registry holds exactly the enabled components on active objects, the ones a walk over the scene would find.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/ComponentType.h"
#include "platform/core/World.h"
#include "support/Harness.h"

namespace lip {

// Carries no state of its own: the tests ask only whether a pointer to one is in the registry.
class TrackedProbe : public Component {
    LIP_COMPONENT(TrackedProbe, Component)
};
LIP_REGISTER_COMPONENT(TrackedProbe)
LIP_TRACK_LIVE(TrackedProbe);

// A subclass counts as its tracked base.
class TrackedProbeChild : public TrackedProbe {
    LIP_COMPONENT(TrackedProbeChild, TrackedProbe)
};
LIP_REGISTER_COMPONENT(TrackedProbeChild)

namespace {

// Gathers one pass into a set, which would swallow a repeated visit, so its size is held against
// LiveCount to expose duplicates. The check is an EXPECT, so the set is returned even when it
// fails.
std::set<TrackedProbe*> Registry(World& w) {
    std::set<TrackedProbe*> out;
    w.ForEachLive<TrackedProbe>([&](TrackedProbe* p) { out.insert(p); });
    EXPECT_EQ(out.size(), w.LiveCount<TrackedProbe>()) << "each live component once";
    return out;
}

// The reference answer, from a search of the scene. Components already marked for destruction are
// dropped, because the registry counts them as gone from the moment of marking.
std::set<TrackedProbe*> Walked(World& w) {
    std::set<TrackedProbe*> out;
    for (TrackedProbe* p : w.FindObjectsOfType<TrackedProbe>())
        if (!p->IsDestroyPending()) out.insert(p);
    return out;
}

using Objects = std::vector<GameObject*>;

// The object list is passed by mutable reference, so a change can append objects as well as act on
// those there.
struct Case {
    const char* name;
    std::function<void(test::Harness&, std::vector<GameObject*>&)> change;
};

// One world runs through the whole table, so each case starts from what the one before left:
// "enable it again" needs the disable above it. Reordering or removing a case alters what the
// later ones check.
TEST(LiveRegistry, HoldsExactlyTheLiveComponentsAfterEachChange) {
    const std::vector<Case> cases = {
        {"disable a component",
         [](test::Harness&, Objects& o) { o[1]->GetComponent<TrackedProbe>()->SetEnabled(false); }},
        {"enable it again", [](test::Harness&, Objects& o) { o[1]->GetComponent<TrackedProbe>()->SetEnabled(true); }},
        {"deactivate a parent", [](test::Harness&, Objects& o) { o[0]->SetActive(false); }},
        {"activate it again", [](test::Harness&, Objects& o) { o[0]->SetActive(true); }},
        {"re-parent under an inactive parent",
         [](test::Harness&, Objects& o) { o[3]->transform()->SetParent(o[4]->transform()); }},
        {"re-parent back to an active one", [](test::Harness&, Objects& o) { o[3]->transform()->SetParent(nullptr); }},
        {"destroy an object", [](test::Harness& h, Objects& o) {
             // Destroy only marks the object and the step carries it out. From here on o[2]
             // dangles, so no later case may use index 2.
             Destroy(o[2]);
             h.Step();
         }},
        {"add to an inactive object", [](test::Harness&, Objects& o) { o[4]->AddComponent<TrackedProbe>(); }},
        {"instantiate a copy", [](test::Harness&, Objects& o) { o.push_back(Instantiate(o[0])); }},
    };
    test::Harness h;
    std::vector<GameObject*> objects;
    objects.push_back(h.Create("Parent"));
    objects.push_back(h.Create("Child", objects[0]));
    objects.push_back(h.Create("Doomed"));
    objects.push_back(h.Create("Moved"));
    objects.push_back(h.Create("Off"));
    objects[0]->AddComponent<TrackedProbe>();
    objects[1]->AddComponent<TrackedProbeChild>();
    objects[2]->AddComponent<TrackedProbe>();
    objects[3]->AddComponent<TrackedProbe>();
    // "Off" has no probe yet. It serves later as the inactive parent and as the inactive object
    // that gains a component.
    objects[4]->SetActive(false);
    EXPECT_EQ(Registry(h.world()), Walked(h.world()));
    // Parent, Child, Doomed and Moved, with Child counted through its base class. The fixed number
    // keeps two empty sets from passing as equal.
    EXPECT_EQ(Registry(h.world()).size(), 4u);
    for (const Case& c : cases) {
        c.change(h, objects);
        EXPECT_EQ(Registry(h.world()), Walked(h.world())) << c.name;
    }
}

TEST(LiveRegistry, APassSkipsWhatLeavesAndLeavesNewcomersForTheNext) {
    test::Harness h;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 12; ++i) objects.push_back(h.Create("P" + std::to_string(i)));
    for (GameObject* go : objects) go->AddComponent<TrackedProbe>();
    std::vector<TrackedProbe*> seen;
    // P0 comes first and makes its changes while eleven probes are still to be visited, so the
    // running pass has to cope with them.
    h.world().ForEachLive<TrackedProbe>([&](TrackedProbe* p) {
        seen.push_back(p);
        if (p->gameObject() == objects[0]) {
            Destroy(objects[5]);                                     // marked: skipped from now on
            objects[6]->SetActive(false);                            // gone at once
            objects[7]->GetComponent<TrackedProbe>()->SetEnabled(false);
            h.Create("Newcomer")->AddComponent<TrackedProbe>();      // waits for the next pass
            Instantiate(objects[1]);
        }
    });
    std::vector<std::string> names;
    // Names are read before the next step, while the visited objects still exist.
    for (TrackedProbe* p : seen) names.push_back(p->gameObject()->name);
    EXPECT_EQ(names, (std::vector<std::string>{"P0", "P1", "P2", "P3", "P4", "P8", "P9", "P10", "P11"}))
        << "in the order they went live, without the ones that left";
    h.Step();  // the destroy queue runs
    EXPECT_EQ(Registry(h.world()), Walked(h.world()));
    // Twelve at the start, less P5, P6 and P7, plus the newcomer and the copy of P1: 12 - 3 + 2 =
    // 11.
    EXPECT_EQ(Registry(h.world()).size(), 11u);
}

}  // namespace
}  // namespace lip
