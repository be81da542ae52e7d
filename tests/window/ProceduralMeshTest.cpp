// The built-in content meshes: sound geometry that faces outward, and the face's blend shapes doing their job.
#include <gtest/gtest.h>

#include <functional>

#include "platform/assets/Assets.h"
#include "platform/assets/ProceduralMesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace lip {
namespace {

// Every triangle's front (clockwise seen from the front) faces away from the given inside point.
void ExpectClosedOutward(const Mesh& m, Vector3 inside, const char* name) {
    EXPECT_EQ(m.Validate(), "") << name;
    int inward = 0, total = 0;
    for (const auto& sub : m.subMeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            Vector3 a = m.vertices[static_cast<size_t>(sub[i])], b = m.vertices[static_cast<size_t>(sub[i + 1])],
                    c = m.vertices[static_cast<size_t>(sub[i + 2])];
            // Corners run clockwise as seen from the front, so this product points out of the
            // front. For a = (0,0,0), b = (0,1,0), c = (1,0,0) it is (0,0,-1), towards a viewer on
            // the -z side.
            Vector3 n = Vector3::Cross(b - a, c - a);
            // A triangle with no area has no facing, so it is neither judged nor counted.
            if (n.Magnitude() < 1e-9f) continue;
            ++total;
            // The sign is meaningful only if every face can be seen from the inside point, as in a
            // convex solid; a dented shape could fail here though its winding is right.
            if (Vector3::Dot(n, (a + b + c) / 3.0f - inside) < 0) ++inward;
        }
    // Without this, a mesh that is empty or all slivers would pass with zero inward triangles.
    EXPECT_GT(total, 0) << name;
    EXPECT_EQ(inward, 0) << name << ": " << inward << " of " << total << " triangles face inward";
}

TEST(ProceduralMeshTest, SolidsAreValidAndFaceOutward) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Mesh>()> make;
        // Has to lie within the solid. The colour meshes start at y = 0.6, so they use 0.7; the
        // origin would be below their bottom face and see it from the wrong side.
        Vector3 inside;
    };
    for (const Case& c : {Case{"Cylinder", [] { return ProceduralMesh::CreateCylinder(); }, {0, 0, 0}},
                          Case{"Capsule", [] { return ProceduralMesh::CreateCapsule(); }, {0, 0, 0}},
                          Case{"Color0", [] { return ProceduralMesh::CreateLipstickColor(0); }, {0, 0.7f, 0}},
                          Case{"Color1", [] { return ProceduralMesh::CreateLipstickColor(1); }, {0, 0.7f, 0}},
                          Case{"Color2", [] { return ProceduralMesh::CreateLipstickColor(2); }, {0, 0.7f, 0}}}) {
        auto m = c.make();
        ASSERT_TRUE(m) << c.name;
        ExpectClosedOutward(*m, c.inside, c.name);
    }
    // The coin's recessed face is concave, so only its size and thin depth are checked.
    auto coin = ProceduralMesh::CreateCoin();
    EXPECT_EQ(coin->Validate(), "");
    EXPECT_NEAR(coin->bounds.extents.x, 0.5f, 1e-3f);
    EXPECT_NEAR(coin->bounds.extents.y, 0.5f, 1e-3f);
    // Extents are half sizes: 0.05 here means a coin 0.1 thick.
    EXPECT_NEAR(coin->bounds.extents.z, 0.05f, 1e-3f);
    auto cyl = ProceduralMesh::CreateCylinder(0.5f, 1.0f);
    EXPECT_NEAR(cyl->bounds.extents.y, 0.5f, 1e-4f);
    EXPECT_NEAR(cyl->bounds.extents.x, 0.5f, 1e-3f);
}

TEST(ProceduralMeshTest, LipstickShapesDifferAndSitOnTheCase) {
    auto kase = ProceduralMesh::CreateLipstickCase();
    EXPECT_EQ(kase->subMeshCount(), 2);
    EXPECT_NEAR(kase->bounds.max().y, 0.6f, 1e-4f);
    float tops[3];
    for (int s = 0; s < 3; ++s) {
        auto c = ProceduralMesh::CreateLipstickColor(s);
        // The colour begins at the height where the case ends, 0.6, so the two meet without a gap.
        EXPECT_NEAR(c->bounds.min().y, 0.6f, 1e-4f);
        tops[s] = c->bounds.max().y;
    }
    // Only shape 2 has to differ in height from the others; shapes 0 and 1 may be equally tall.
    EXPECT_NE(tops[0], tops[2]);
    EXPECT_NE(tops[1], tops[2]);
    // An index past the last shape gives shape 2 instead of failing.
    EXPECT_EQ(ProceduralMesh::CreateLipstickColor(9)->name, "LipstickColor2");
    for (const char* name : {"Cylinder", "Coin", "LipstickColor1", "Face"}) EXPECT_TRUE(Assets::LoadMesh(name)) << name;
}

TEST(ProceduralMeshTest, FaceBlinkClosesTheEyesAndLipsShapeMovesOnlyTheLips) {
    auto face = ProceduralMesh::CreateFace();
    ASSERT_EQ(face->blendShapeCount(), 13);
    ASSERT_EQ(face->subMeshCount(), ProceduralMesh::kFaceSubMeshes);
    // These follow the order of the face's submeshes, as do the plain 0 (skin) and 2 (lips)
    // further down; reordering them in the mesh means changing all of these.
    constexpr int kIrises = 1, kWhites = 3, kLids = 4;
    // Goes through the submesh's indices because all submeshes share one vertex array. A vertex
    // used by several triangles is simply visited again.
    auto lowest = [&](const Mesh& m, int sub) {
        float lo = 1e9f;
        for (int32_t i : m.subMeshes[static_cast<size_t>(sub)]) lo = std::min(lo, m.vertices[static_cast<size_t>(i)].y);
        return lo;
    };
    auto nearest = [&](const Mesh& m, int sub) {  // the face looks along -z
        float z = 1e9f;
        for (int32_t i : m.subMeshes[static_cast<size_t>(sub)]) z = std::min(z, m.vertices[static_cast<size_t>(i)].z);
        return z;
    };
    // Open, the lids leave most of the eye showing; closed, they reach below the whites and in front of the irises.
    const float whitesBottom = lowest(*face, kWhites);
    EXPECT_GT(lowest(*face, kLids), whitesBottom + 0.05f);
    // One weight for each of the 13 blend shapes, on a scale where 100 is the full shape.
    std::vector<float> w(13, 0.0f);
    w[ProceduralMesh::kBlinkShape] = 100;
    auto closed = face->Baked(w);
    EXPECT_LE(lowest(*closed, kLids), whitesBottom);
    // Smaller z is closer to the viewer. Reaching low enough is not sufficient, as lids behind the
    // irises would leave them visible.
    EXPECT_LT(nearest(*closed, kLids), nearest(*closed, kIrises));
    EXPECT_EQ(lowest(*closed, kWhites), whitesBottom) << "blinking moves only the lids";

    // Clears the blink weight too, so the lips shape acts alone.
    w.assign(13, 0.0f);
    w[ProceduralMesh::kLipsShape] = 100;
    auto pout = face->Baked(w);
    // Both are the largest shift of a single vertex: one moved lip vertex is enough, while one
    // moved skin vertex breaks the exact zero below.
    float lipsMoved = 0, skinMoved = 0;
    for (int32_t i : face->subMeshes[2])
        lipsMoved = std::max(lipsMoved, (pout->vertices[static_cast<size_t>(i)] - face->vertices[static_cast<size_t>(i)]).Magnitude());
    for (int32_t i : face->subMeshes[0])
        skinMoved = std::max(skinMoved, (pout->vertices[static_cast<size_t>(i)] - face->vertices[static_cast<size_t>(i)]).Magnitude());
    EXPECT_GT(lipsMoved, 0.03f);
    EXPECT_EQ(skinMoved, 0.0f);
    EXPECT_EQ(lowest(*pout, kLids), lowest(*face, kLids));
}

TEST(ProceduralMeshTest, SkinnedRendererPosesTheFaceByWeight) {
    auto face = ProceduralMesh::CreateFace();
    SkinnedMeshRenderer r;
    r.sharedMesh = face;
    // One lip vertex stands for the whole shape.
    const size_t lip = static_cast<size_t>(face->subMeshes[2][0]);
    Vector3 rest = r.posedMesh()->vertices[lip];
    r.SetBlendShapeWeight(ProceduralMesh::kLipsShape, 50);
    Vector3 half = r.posedMesh()->vertices[lip];
    r.SetBlendShapeWeight(ProceduralMesh::kLipsShape, 100);
    Vector3 full = r.posedMesh()->vertices[lip];
    // The pose is linear in the weight: if 100 moves the vertex by 0.04, 50 moves it by 0.02.
    EXPECT_NEAR((half - rest).Magnitude() * 2, (full - rest).Magnitude(), 1e-4f);
    // Rules out a vertex that never moves, for which the check above would hold as 0 = 0.
    EXPECT_GT((full - rest).Magnitude(), 0.02f);
}

}  // namespace
}  // namespace lip
