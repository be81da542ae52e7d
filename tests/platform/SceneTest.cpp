/*
 * Tests the loading of scene and template files, the copying of objects, scene changes and the
 * error texts for malformed files. The Holder component carries plain values, an enum, records and
 * references, and the AssetFixture writes a small asset folder that a Harness then reads. Loading
 * builds the objects, fills their fields and wires references by id before Awake runs; ids in a
 * template count within one instance, ids in a scene within the scene. Field errors are logged and
 * leave the default in place.
 */
#include <gtest/gtest.h>

#include "platform/core/ComponentType.h"
#include "platform/scene/StateDump.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

enum class eKind { small, large };

struct Row {
    std::string label;
    int amount = 0;
    // Ties JSON member names to the record's fields. A member outside this list is reported with
    // its path, as in "rows.lable".
    static void Describe(RecordFields<Row>& f) { f.Field("label", &Row::label).Field("amount", &Row::amount); }
};

class Holder : public Component {
    LIP_COMPONENT(Holder, Component)
public:
    int count = 0;
    float speed = 1.5f;
    Color tint = Color::White();
    eKind kind = eKind::small;
    std::vector<Row> rows;
    Ref<GameObject> target;
    // Both an object id and a component id can fill a reference: an object id given for a
    // Transform or a Holder leads to that component on the object.
    Ref<Transform> point;
    Ref<Holder> peer;
    Ref<GameObject> prefab;
    // Records whether target was already set when Awake ran, which cannot be told afterwards from
    // target itself.
    bool awokeWithTarget = false;
    void Awake() override { awokeWithTarget = static_cast<bool>(target); }
    // The names here are the keys a scene file may use; awokeWithTarget is left out, so a file
    // cannot set it.
    static void Describe(Fields<Holder>& f) {
        f.Field("count", &Holder::count)
            .Field("speed", &Holder::speed)
            .Field("tint", &Holder::tint)
            .Field("kind", &Holder::kind)
            .Field("rows", &Holder::rows)
            .Field("target", &Holder::target)
            .Field("point", &Holder::point)
            .Field("peer", &Holder::peer)
            .Field("prefab", &Holder::prefab);
    }
};
LIP_REGISTER_COMPONENT(Holder)

}  // namespace

// This stands outside the unnamed namespace because lip::EnumNames can be specialized only from a
// namespace that encloses it.
template <>
struct lip::EnumNames<eKind> {
    static constexpr bool defined = true;
    // The order matches the enumerators, small at 0 and large at 1; a new enumerator needs its
    // name at the same position.
    static constexpr std::string_view names[] = {"small", "large"};
};

namespace {

// A scratch asset folder with a template, so scene files can instantiate it.
struct AssetFixture : ::testing::Test {
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("lipstick-scenes-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "templates");
        // Crate and Lid refer to each other: target 2 points forward to the child, peer 1 back to
        // the Holder on the root. Neither order of building could satisfy both, so references are
        // resolved once both objects exist.
        Write("templates/Crate.json", R"({"name": "Crate", "objects": [
            {"id": 1, "name": "Crate", "tag": "Collectable", "components": [{"type": "Holder", "count": 1, "target": 2}],
             "children": [{"id": 2, "name": "Lid", "components": [{"type": "Holder", "target": 1, "peer": 1}]}]}]})");
        // The order of this list gives the build index: First is 0 and Second is 1.
        Write("scenes/scenes.json", R"({"scenes": ["First", "Second"]})");
        Write("scenes/First.json", R"({"name": "First", "objects": [
            {"id": 1, "name": "Keeper", "components": [{"type": "Holder"}]},
            {"id": 2, "name": "Plain"}]})");
        Write("scenes/Second.json", R"({"name": "Second", "objects": [{"name": "Fresh"}]})");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The stream is a temporary, so the file is flushed and closed when the statement ends. It
    // does not create folders; the target folder must exist first.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    EngineOptions Options() {
        EngineOptions o;
        o.assetDir = dir;
        return o;
    }
};

TEST_F(AssetFixture, FieldsReferencesAndTemplateInstancesLoad) {
    Harness h(Options());
    // Root uses ids 20 and 21 before the child that owns them appears. The Crate instance brings
    // two sets of ids together: its template uses 1 and 2, while its overrides use scene ids such
    // as 10.
    ASSERT_TRUE(h.LoadSceneText(R"({"name": "Level", "objects": [
        {"id": 10, "name": "Root", "layer": 3, "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
         "components": [{"type": "Holder", "id": 11, "count": 7, "speed": 2.5, "tint": "#FF000080", "kind": "large",
                         "rows": [{"label": "a", "amount": 1}, {"label": "b", "amount": 2}],
                         "target": 20, "point": 20, "peer": 21, "prefab": {"template": "Crate"}}],
         "children": [{"id": 20, "name": "Child", "active": false, "components": [{"type": "Holder", "id": 21, "enabled": false}]}]},
        {"id": 30, "template": "Crate", "name": "Crate A", "transform": {"position": [0, 0, 9]},
         "overrides": [{"type": "Holder", "fields": {"count": 42}}, {"path": "Lid", "type": "Holder", "fields": {"count": 5, "target": 10}}]}
    ]})"));
    // The message is evaluated when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(h.log().Lines().empty()) << h.log().Lines().front().text;
    World& w = h.world();
    EXPECT_EQ(w.activeScene().name, "Level");
    GameObject* root = w.Find("Root");
    ASSERT_NE(root, nullptr);
    auto* hold = root->GetComponent<Holder>();
    EXPECT_EQ(hold->count, 7);
    // Hex 80 is 128, so the alpha byte reads as 128 / 255, about 0.502.
    EXPECT_FLOAT_EQ(hold->tint.a, 128 / 255.0f);
    EXPECT_EQ(hold->kind, eKind::large);
    ASSERT_EQ(hold->rows.size(), 2u);
    EXPECT_EQ(hold->rows[1].amount, 2);
    EXPECT_EQ(root->layer(), 3);
    EXPECT_TRUE(hold->awokeWithTarget) << "references are wired before Awake";
    GameObject* child = root->transform()->Find("Child")->gameObject();
    EXPECT_EQ(hold->target.Get(), child);
    EXPECT_EQ(hold->point.Get(), child->transform());
    EXPECT_EQ(hold->peer.Get(), child->GetComponent<Holder>());
    EXPECT_FALSE(child->activeSelf());
    EXPECT_FALSE(child->GetComponent<Holder>()->enabled());
    ASSERT_TRUE(hold->prefab);
    EXPECT_FALSE(hold->prefab->activeInHierarchy()) << "template roots are inert";

    GameObject* crate = w.Find("Crate A");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->tag, "Collectable");
    EXPECT_EQ(crate->transform()->position(), Vector3(0, 0, 9));
    EXPECT_EQ(crate->GetComponent<Holder>()->count, 42) << "override on the root";
    GameObject* lid = crate->transform()->Find("Lid")->gameObject();
    EXPECT_EQ(crate->GetComponent<Holder>()->target.Get(), lid) << "template ids resolve within the instance";
    EXPECT_EQ(lid->GetComponent<Holder>()->count, 5);
    EXPECT_EQ(lid->GetComponent<Holder>()->target.Get(), root) << "override references use the scene's ids";
    // The override named count and target, so peer keeps the template's value.
    EXPECT_EQ(lid->GetComponent<Holder>()->peer.Get(), crate->GetComponent<Holder>());
}

TEST_F(AssetFixture, CopiesRemapInternalReferencesAndKeepOutsideOnes) {
    Harness h(Options());
    GameObject* outside = h.Create("Outside");
    GameObject* tmpl = h.engine().scenes().Template("Crate");
    ASSERT_NE(tmpl, nullptr);
    GameObject* copy = Instantiate(tmpl);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Crate(Clone)");
    EXPECT_TRUE(copy->activeInHierarchy());
    GameObject* lid = copy->transform()->Find("Lid")->gameObject();
    EXPECT_EQ(copy->GetComponent<Holder>()->target.Get(), lid);
    EXPECT_EQ(lid->GetComponent<Holder>()->peer.Get(), copy->GetComponent<Holder>());

    // outside is not part of the copied tree, so the next copy must point at the same object,
    // while target, which points at the Lid inside, must move to the new Lid.
    copy->GetComponent<Holder>()->prefab = outside;
    GameObject* second = Instantiate(copy, Vector3(1, 2, 3), Quaternion::Identity());
    EXPECT_EQ(second->GetComponent<Holder>()->prefab.Get(), outside);
    EXPECT_EQ(second->GetComponent<Holder>()->target.Get(), second->transform()->Find("Lid")->gameObject());
    EXPECT_EQ(second->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(second->GetComponent<Holder>()->count, 1);
}

TEST_F(AssetFixture, LoadingReplacesTheSceneAndKeepsSurvivors) {
    Harness h(Options());
    ASSERT_TRUE(h.engine().LoadSceneNow("First"));
    EXPECT_EQ(h.world().activeScene().buildIndex, 0);
    GameObject* keeper = h.world().Find("Keeper");
    // A Ref notices that its object is gone and turns false, where a raw pointer would dangle.
    // Plain is not kept, so it goes with the scene.
    Ref<GameObject> plain = h.world().Find("Plain");
    KeepAcrossScenes(keeper);
    SceneManager::LoadScene(1);
    EXPECT_EQ(h.world().activeScene().name, "First") << "the load waits for the end of the frame";
    h.Step();
    EXPECT_EQ(h.world().activeScene().name, "Second");
    EXPECT_EQ(h.world().Find("Keeper"), keeper);
    EXPECT_FALSE(plain);
    EXPECT_NE(h.world().Find("Fresh"), nullptr);
    Json dump = DumpState(h.engine(), {});
    EXPECT_EQ(dump["scene"], "Second");
    EXPECT_EQ(dump["objects"].size(), 2u);

    // A missing or broken scene leaves the running one in place.
    EXPECT_FALSE(h.engine().LoadSceneNow("Nope"));
    // The file exists at this path, so the refusal comes from the name.
    EXPECT_FALSE(h.engine().LoadSceneNow("../scenes/First"));
    EXPECT_EQ(h.world().activeScene().name, "Second");
}

TEST_F(AssetFixture, MalformedFilesNameTheFileObjectAndField) {
    // Each case pairs a file text with a part of the message it must cause. The misspelled keys
    // such as "cuont" and "chidlren" are the tested input and must stay wrong. Paths in the
    // messages go from the root object down, as in "A/B" for a child, and into records, as in
    // "rows.lable".
    struct Case {
        const char* what;
        const char* json;
        const char* expected;
    } cases[] = {
        {"not JSON", R"({"objects": [)", "not valid JSON"},
        {"wrong top level", R"([1, 2])", "top level must be an object"},
        {"objects not an array", R"({"objects": {}})", "\"objects\" must be an array"},
        {"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "object \"A\": components[0]: unknown component type \"Nope\""},
        {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "cuont": 1}]}]})",
         "object \"A\": component Holder: field \"cuont\": unknown field"},
        {"wrong value type", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Holder", "count": "7"}]}]}]})",
         "object \"A/B\": component Holder: field \"count\": wrong value type: expected number, got string"},
        {"fraction for an int", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "count": 1.5}]}]})",
         "field \"count\": wrong value type: expected a whole number"},
        {"dangling reference", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "target": 99}]}]})",
         "field \"target\": dangling reference: no object or component with id 99"},
        {"reference of the wrong kind", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Holder", "peer": 2}]}, {"id": 2, "name": "B"}]})",
         "field \"peer\": reference 2 does not lead to the expected kind of object"},
        {"bad enum member", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "kind": "huge"}]}]})",
         "field \"kind\": unknown member \"huge\""},
        {"bad record field", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "rows": [{"lable": "x"}]}]}]})",
         "field \"rows.lable\": unknown field"},
        {"vector size", R"({"objects": [{"name": "A", "transform": {"position": [1, 2]}}]})",
         "field \"transform.position\": wrong value type: expected an array of 3 numbers, got 2 items"},
        {"duplicate id", R"({"objects": [{"id": 1, "name": "A"}, {"id": 1, "name": "B"}]})", "object \"B\": field \"id\": duplicate id 1"},
        {"missing template", R"({"objects": [{"template": "Ghost"}]})", "template \"Ghost\" not found"},
        {"override on a missing child", R"({"objects": [{"template": "Crate", "overrides": [{"path": "Nope", "type": "Holder", "fields": {}}]}]})",
         "no child \"Nope\" in template \"Crate\""},
        {"layer out of range", R"({"objects": [{"name": "A", "layer": 40}]})", "field \"layer\": layer must be 0-31"},
        {"typo in an object member", R"({"objects": [{"name": "A", "chidlren": []}]})", "object \"A\": unknown member \"chidlren\""},
    };
    // The fixture's folder is needed here too, since one case instantiates Crate to ask for a
    // child it lacks.
    Harness h(Options());
    for (auto& c : cases) {
        auto file = h.WriteTemp("bad.json", c.json);
        auto errors = h.engine().scenes().Check(file, false);
        std::string all;
        for (auto& e : errors) all += e + "\n";
        EXPECT_NE(all.find(c.expected), std::string::npos) << c.what << ":\n" << all;
        EXPECT_NE(all.find(file.string()), std::string::npos) << c.what << ": the error names the file";
    }
    EXPECT_EQ(h.world().activeScene().objectCount(), 0u) << "checking builds nothing into the running scene";
}

// One bad value costs one field: count stays at its default 0, and speed, which comes after it, is
// still read.
TEST_F(AssetFixture, SceneWithFieldErrorsStillLoadsWithDefaults) {
    Harness h(Options());
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [{"name": "A", "components": [{"type": "Holder", "count": "x", "speed": 4}]}]})"));
    auto* hold = h.world().Find("A")->GetComponent<Holder>();
    EXPECT_EQ(hold->count, 0);
    EXPECT_FLOAT_EQ(hold->speed, 4);
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "field \"count\""));
}

TEST_F(AssetFixture, CheckAllCoversScenesTemplatesAndTheList) {
    Harness h(Options());
    EXPECT_TRUE(h.engine().scenes().CheckAll().empty());
    Write("scenes/scenes.json", R"({"scenes": ["First", "Missing"]})");
    Write("templates/Broken.json", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    // The files changed after h had checked them, so a second harness reads them afresh.
    Harness h2(Options());
    auto errors = h2.engine().scenes().CheckAll();
    ASSERT_EQ(errors.size(), 2u);
    // The template error comes before that of the scene list. Missing is listed but has no file;
    // Second, no longer listed, causes no error.
    EXPECT_NE(errors[0].find("Broken.json"), std::string::npos);
    EXPECT_NE(errors[1].find("\"Missing\""), std::string::npos);
}

}  // namespace
