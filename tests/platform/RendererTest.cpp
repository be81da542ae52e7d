/*
 * Checks how renderers get their meshes and materials, and how scene files, a mesh collider, an
 * animator and component changes act on them. Each test builds its own Harness, puts objects into
 * its world through Create or a JSON scene text, and reads the result back from components and the
 * log. Two rules run through the tests: a shared material keeps its values when one renderer
 * changes its own copy, and a destroy request shows in lookups at once although the component
 * lives until the next Step.
 */
#include <gtest/gtest.h>

#include "platform/assets/Assets.h"
#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// Asking for material() gives the renderer its own copy, while sharedMaterial() leaves it on the
// shared one. So a turns red, and b, which still points at the shared material, stays white.
TEST(Renderer, MaterialsAreSharedUntilTheFirstWrite) {
    Harness h;
    auto shared = std::make_shared<Material>("Lit", "Body");
    shared->SetColor(Color::White());
    auto* a = h.Create("A")->AddComponent<MeshRenderer>();
    auto* b = h.Create("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    EXPECT_FALSE(a->hasOwnMaterials());
    a->material()->SetColor(Color::Red());
    EXPECT_EQ(shared->color(), Color::White()) << "the shared material is untouched";
    EXPECT_EQ(a->material()->color(), Color::Red());
    EXPECT_EQ(b->sharedMaterial()->color(), Color::White());
    EXPECT_EQ(a->material(), a->material()) << "the copy is made once";
    EXPECT_EQ(a->material()->name, "Body");
}

TEST(Renderer, BlendShapeWeightsPoseTheMesh) {
    Harness h;
    auto mesh = Mesh::CreateQuad();
    std::vector<Vector3> up(mesh->vertices.size(), Vector3(0, 0, 1));
    mesh->AddBlendShapeFrame("Blink", up, {});
    auto* r = h.Create("Face")->AddComponent<SkinnedMeshRenderer>();
    r->sharedMesh = mesh;
    r->SetBlendShapeWeight(0, 50);
    EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(0), 50);
    // The full offset is 1 along z and belongs to weight 100, so weight 50 adds 50 / 100 * 1 =
    // 0.5. The source mesh is the base of the comparison, so posing must leave its vertices alone.
    EXPECT_NEAR(r->posedMesh()->vertices[0].z, mesh->vertices[0].z + 0.5f, 1e-5f);
    r->SetBlendShapeWeight(3, 10);
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "out of range"));
}

TEST(Renderer, SceneFilesNameMeshesAndMaterials) {
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's files.
    auto dir = std::filesystem::temp_directory_path() / ("lipstick-assets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "materials");
    std::ofstream(dir / "materials" / "Red.json")
        << R"({"shader": "Lit", "colors": {"_Color": [1, 0, 0, 1], "_V_CW_Rim_Color": "#00FF00"},
              "textures": {"_MainTex": {"texture": "White", "scale": [2, 2]}}, "keywords": ["RIM"]})";
    std::ofstream(dir / "materials" / "Broken.json") << R"({"colors": )";
    {
        EngineOptions o;
        o.assetDir = dir;
        Harness h(o);
        ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
            {"name": "Box", "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "materials": ["Red"]}]},
            {"name": "Bad", "components": [{"type": "MeshRenderer", "materials": ["Broken", "Missing"]}]}]})"));
        GameObject* box = h.world().Find("Box");
        ASSERT_TRUE(box->GetComponent<MeshFilter>()->sharedMesh);
        // A cube has 6 faces with 4 corners each, not shared between faces, hence 24 vertices and
        // not 8.
        EXPECT_EQ(box->GetComponent<MeshFilter>()->sharedMesh->vertexCount(), 24);
        auto mat = box->GetComponent<MeshRenderer>()->sharedMaterial();
        ASSERT_TRUE(mat);
        EXPECT_EQ(mat->color(), Color::Red());
        EXPECT_EQ(mat->GetColor(Material::RimColor), Color::Green());
        EXPECT_EQ(mat->mainTextureScale(), Vector2(2, 2));
        EXPECT_TRUE(mat->IsKeywordEnabled("RIM"));
        EXPECT_EQ(Assets::LoadMaterial("Red"), mat) << "assets are cached by name";
        EXPECT_TRUE(h.log().Contains(LogLevel::Error, "Broken.json: not valid JSON"));
        EXPECT_TRUE(h.log().Contains(LogLevel::Error, "asset \"Missing\" not found"));
        // This path would lead back to the Red.json that exists, so a null result shows that the
        // name itself is refused and not that a file was missing.
        EXPECT_EQ(Assets::LoadMaterial("../materials/Red"), nullptr);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"

namespace {

// Canvas names no mesh for its collider and gets the one of its MeshFilter, while Named has no
// filter and names the mesh itself. Named stands at x = 5, out of the way of the ray.
TEST(Renderer, MeshColliderTakesTheMeshFilterMeshFromTheScene) {
    Harness h;
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
        {"name": "Canvas", "components": [{"type": "MeshFilter", "mesh": "Quad"}, {"type": "MeshCollider"}]},
        {"name": "Named", "transform": {"position": [5, 0, 0]}, "components": [{"type": "MeshCollider", "mesh": "Quad"}]}]})"));
    auto* c = h.world().Find("Canvas")->GetComponent<MeshCollider>();
    ASSERT_TRUE(c->sharedMesh());
    EXPECT_EQ(c->triangleCount(), 2);
    EXPECT_TRUE(h.world().Find("Named")->GetComponent<MeshCollider>()->sharedMesh());
    auto hit = Physics::Raycast(Vector3(0.25f, 0.25f, -5), Vector3::Forward());
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, c);
    // The ray meets the quad at x = 0.25 and y = 0.25. With corners at -0.5 and 0.5 and texture
    // coordinates from 0 to 1, that gives 0.25 + 0.5 = 0.75 on both axes.
    EXPECT_NEAR(hit->textureCoord.x, 0.75f, 1e-4f);
    EXPECT_NEAR(hit->textureCoord.y, 0.75f, 1e-4f);
}

}  // namespace

#include "platform/motion/Animator.h"
#include "platform/motion/AnimatorController.h"

namespace {

TEST(Renderer, ClipsDriveBlendShapesAndMaterialColours) {
    Harness h;
    auto mesh = Mesh::CreateQuad();
    std::vector<Vector3> up(mesh->vertices.size(), Vector3(0, 0, 1));
    mesh->AddBlendShapeFrame("Blink", up, {});
    GameObject* face = h.Create("Face");
    auto* r = face->AddComponent<SkinnedMeshRenderer>();
    r->sharedMesh = mesh;
    auto shared = std::make_shared<Material>("Lit", "Lips");
    shared->SetColor(Color::White());
    r->SetSharedMaterial(shared);
    AnimatorController c;
    AnimatorState s;
    s.name = "Blink";
    s.clip.curves = {{"", "blendShape.0", {{0, {0}, 1}, {1, {100}, 1}}, false},
                     {"", "material._Color", {{0, {0, 0, 0, 1}, 4}, {1, {1, 0, 0, 1}, 4}}, false}};
    c.states.push_back(s);
    face->AddComponent<Animator>()->SetController(std::make_shared<AnimatorController>(c));
    h.StepSeconds(0.5);
    // Half way through the curve the weight is about 50. A frame of 1/60 s moves it by 100 / 60,
    // about 1.7, so the tolerance of 3 leaves room for one frame either way.
    EXPECT_NEAR(r->GetBlendShapeWeight(0), 50.0f, 3.0f);
    EXPECT_NEAR(r->material()->color().r, 0.5f, 0.03f);
    EXPECT_EQ(shared->color(), Color::White()) << "the shared material is left alone";
}

}  // namespace

namespace {

// The renderer keeps its sibling filter between frames; every change to the object's components must reach it,
// including a destroy that has been asked for but not yet carried out.
TEST(Renderer, MeshRendererFollowsItsFilterThroughComponentChanges) {
    Harness h;
    GameObject* go = h.Create("Box");
    auto* r = go->AddComponent<MeshRenderer>();
    // Asking before a filter exists matters: a remembered empty answer must not outlive the
    // AddComponent that follows.
    EXPECT_EQ(r->filter(), nullptr) << "no filter yet";
    MeshFilter* a = go->AddComponent<MeshFilter>();
    EXPECT_EQ(r->filter(), a) << "a filter added after the first look";
    MeshFilter* b = go->AddComponent<MeshFilter>();
    EXPECT_EQ(r->filter(), a) << "the first filter stays the one drawn";
    h.world().Destroy(a);
    EXPECT_EQ(r->filter(), b) << "a filter waiting for destroy is passed over at once";
    h.Step();
    EXPECT_EQ(r->filter(), b) << "after the destroy is carried out";
    h.world().Destroy(b);
    h.Step();
    EXPECT_EQ(r->filter(), nullptr) << "the last filter gone";
    MeshFilter* c = go->AddComponent<MeshFilter>();
    EXPECT_EQ(r->filter(), c);

    GameObject* copy = h.world().Instantiate(go);
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->GetComponent<MeshRenderer>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->filter(), copy->GetComponent<MeshFilter>()) << "a copy draws its own filter";
    EXPECT_NE(copied->filter(), c);

    // r stays a valid pointer until the Step at the end, although GetComponent passes it over from
    // here on. It must not be read after that Step.
    h.world().Destroy(r);
    EXPECT_EQ(go->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(r->filter(), c) << "a renderer waiting for destroy still answers safely";
    h.world().Destroy(go);
    EXPECT_EQ(copied->filter(), copy->GetComponent<MeshFilter>()) << "another object's destroy changes nothing";
    h.Step();
}

}  // namespace
