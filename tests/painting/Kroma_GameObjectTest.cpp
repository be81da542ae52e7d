// Painting reached through scene objects: which material and mesh an object gives, skinned poses baked on
// request, and the tree and painter built from an object.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "painting/Kroma_Exception.h"
#include "painting/Kroma_Helper.h"
#include "painting/Kroma_Painter.h"
#include "painting/Kroma_Tree.h"
#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/Harness.h"

using namespace lip;

namespace {

// A quad facing -z at z = 0 whose one blend shape pushes it to z = 1.
std::shared_ptr<Mesh> LiftableQuad() {
    auto m = Mesh::CreateQuad(2.0f, 2.0f);
    m->AddBlendShapeFrame("lift", std::vector<Vector3>(m->vertices.size(), Vector3{0, 0, 1}));
    return m;
}

std::shared_ptr<Material> WithTexture(const char* property, std::shared_ptr<Texture2D> texture) {
    auto mat = std::make_shared<Material>("Standard", "paint");
    mat->SetTexture(property, std::move(texture));
    mat->SetTextureScale(property, {2, 3});
    mat->SetTextureOffset(property, {0.5f, 0.25f});
    return mat;
}

}  // namespace

TEST(Kroma_Helper, GetMaterialGivesTheSharedMaterialAtTheIndex) {
    test::Harness h;
    auto first = std::make_shared<Material>("Standard", "first");
    auto second = std::make_shared<Material>("Standard", "second");
    GameObject* go = h.Create("A");
    go->AddComponent<MeshRenderer>()->SetSharedMaterials({first, second});
    GameObject* bare = h.Create("B");

    EXPECT_EQ(Kroma_Helper::GetMaterial(go, 0), first);
    EXPECT_EQ(Kroma_Helper::GetMaterial(go, 1), second);
    EXPECT_EQ(Kroma_Helper::GetMaterial(go, 2), nullptr);
    EXPECT_EQ(Kroma_Helper::GetMaterial(go, -1), nullptr);
    EXPECT_EQ(Kroma_Helper::GetMaterial(bare, 0), nullptr);
    EXPECT_EQ(Kroma_Helper::GetMaterial(nullptr, 0), nullptr);
    // A lookup is a read: the renderer keeps sharing its materials.
    EXPECT_FALSE(go->GetComponent<MeshRenderer>()->hasOwnMaterials());

    // Skinned renderers are renderers too.
    GameObject* skinned = h.Create("C");
    skinned->AddComponent<SkinnedMeshRenderer>()->SetSharedMaterial(second);
    EXPECT_EQ(Kroma_Helper::GetMaterial(skinned, 0), second);
}

TEST(Kroma_Helper, GetMeshTakesTheFilterMeshOrBakesTheSkinnedPose) {
    test::Harness h;
    auto quad = LiftableQuad();

    GameObject* filtered = h.Create("Filtered");
    filtered->AddComponent<MeshFilter>()->sharedMesh = quad;
    auto stale = std::make_shared<Mesh>("old bake");
    std::shared_ptr<Mesh> baked = stale;
    EXPECT_EQ(Kroma_Helper::GetMesh(filtered, baked), quad);
    EXPECT_EQ(baked, nullptr);  // a filter needs no bake, so the old one goes

    GameObject* skinned = h.Create("Skinned");
    auto* smr = skinned->AddComponent<SkinnedMeshRenderer>();
    smr->sharedMesh = quad;
    smr->SetBlendShapeWeight(0, 50);
    std::shared_ptr<Mesh> got = Kroma_Helper::GetMesh(skinned, baked);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got, baked);
    EXPECT_EQ(got->name, "Baked Mesh");
    ASSERT_EQ(got->vertices.size(), quad->vertices.size());
    EXPECT_FLOAT_EQ(got->vertices[0].z, quad->vertices[0].z + 0.5f);

    // The same baked mesh is reused for the next pose.
    smr->SetBlendShapeWeight(0, 100);
    Mesh* before = baked.get();
    EXPECT_EQ(Kroma_Helper::GetMesh(skinned, baked).get(), before);
    EXPECT_FLOAT_EQ(baked->vertices[0].z, quad->vertices[0].z + 1.0f);

    // Nothing to draw: no mesh, and the bake is dropped.
    smr->sharedMesh = nullptr;
    EXPECT_EQ(Kroma_Helper::GetMesh(skinned, baked), nullptr);
    EXPECT_EQ(baked, nullptr);
    baked = stale;
    EXPECT_EQ(Kroma_Helper::GetMesh(h.Create("Empty"), baked), nullptr);
    EXPECT_EQ(baked, nullptr);
    baked = stale;
    EXPECT_EQ(Kroma_Helper::GetMesh(nullptr, baked), nullptr);
    EXPECT_EQ(baked, stale);  // no object: nothing is looked at or changed
}

TEST(Kroma_Helper, DestroyRemovesTheObjectAtTheEndOfTheFrame) {
    test::Harness h;
    GameObject* go = h.Create("Doomed");
    Ref<GameObject> ref(go);
    EXPECT_EQ(Kroma_Helper::Destroy(go), nullptr);
    EXPECT_TRUE(go->IsDestroyPending());
    h.Step();
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(Kroma_Helper::Destroy(nullptr), nullptr);
}

TEST(Kroma_Tree, SetMeshFromAnObjectUsesItsFilterAndRefusesSkinnedMeshes) {
    test::Harness h;
    auto quad = LiftableQuad();
    GameObject* filtered = h.Create("Filtered");
    filtered->AddComponent<MeshFilter>()->sharedMesh = quad;

    Kroma_Tree tree;
    tree.SetMesh(filtered, 0);
    EXPECT_EQ(tree.mesh, quad);
    ASSERT_TRUE(tree.IsReady());
    EXPECT_NE(tree.FindBetweenNearest({0.2f, 0.2f, -1}, {0.2f, 0.2f, 1}), nullptr);

    GameObject* skinned = h.Create("Skinned");
    skinned->AddComponent<SkinnedMeshRenderer>()->sharedMesh = quad;
    try {
        tree.SetMesh(skinned, 0);
        FAIL() << "expected Kroma_Exception";
    } catch (const Kroma_Exception& e) {
        EXPECT_STREQ(e.what(),
                     "Kroma_Tree cannot manage baked meshes, call SetMesh with the Mesh directly to use animated "
                     "meshes");
    }
    EXPECT_EQ(tree.mesh, quad);  // the old tree stays usable

    // An object without a mesh clears the tree, like a null mesh.
    tree.SetMesh(h.Create("Empty"), 0);
    EXPECT_FALSE(tree.IsReady());
    tree.SetMesh(filtered, 0);
    tree.SetMesh(static_cast<GameObject*>(nullptr), 0);
    EXPECT_FALSE(tree.IsReady());
}

TEST(Kroma_Painter, SetCanvasFromAnObjectTakesTheMaterialsSlot) {
    test::Harness h;
    auto canvas = std::make_shared<Texture2D>(8, 8, TextureFormat::RGBA32);
    GameObject* go = h.Create("Painted");
    go->AddComponent<MeshRenderer>()->SetSharedMaterials(
        {std::make_shared<Material>("Standard"), WithTexture("_PaintTex", canvas)});

    Kroma_Painter p;
    p.SetCanvas(go, "_PaintTex", 1);
    EXPECT_EQ(p.Canvas, canvas);
    EXPECT_EQ(p.Tiling, Vector2(2, 3));
    EXPECT_EQ(p.Offset, Vector2(0.5f, 0.25f));

    // A slot the material lacks reads as no texture; a missing material leaves no canvas either.
    p.SetCanvas(go, "_Other", 1);
    EXPECT_EQ(p.Canvas, nullptr);
    p.SetCanvas(go, "_PaintTex", 1);
    p.SetCanvas(go, "_PaintTex", 2);
    EXPECT_EQ(p.Canvas, nullptr);
    p.SetCanvas(go, "_PaintTex", 1);
    p.SetCanvas(nullptr, "_PaintTex", 1);
    EXPECT_EQ(p.Canvas, nullptr);

    // A texture without pixel access is refused with the painter's usual error.
    GameObject* locked = h.Create("Locked");
    locked->AddComponent<MeshRenderer>()->SetSharedMaterial(
        WithTexture("_PaintTex", std::make_shared<Texture2D>(8, 8, TextureFormat::DXT1)));
    p.SetCanvas(go, "_PaintTex", 1);
    try {
        p.SetCanvas(locked, "_PaintTex", 0);
        FAIL() << "expected Kroma_Exception";
    } catch (const Kroma_Exception& e) {
        EXPECT_STREQ(e.what(), "Trying to paint a non-writable texture");
    }
    EXPECT_EQ(p.Canvas, canvas);
}
