// The triangle tree: its layout, each search's hit and tie rules, bad meshes, and the tree against a scan of
// every triangle on random meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "painting/Kroma_Exception.h"
#include "painting/Kroma_Helper.h"
#include "painting/Kroma_Tree.h"
#include "painting/Kroma_Triangle.h"
#include "platform/assets/Mesh.h"
#include "platform/core/Log.h"

using namespace lip;

namespace {

struct Tri {
    Vector3 a, b, c;
};

// One vertex triple per triangle, UV1 = (index, 0) on every corner so a hit names its source triangle.
std::shared_ptr<Mesh> MakeMesh(const std::vector<Tri>& tris) {
    // Corners are never shared: triangle i owns vertices 3i to 3i + 2, so moving or removing one
    // vertex's data touches one triangle only. UV2 is (0, i), the mirror of UV1, so a test can
    // tell from a hit which of the two sets was read.
    auto m = std::make_shared<Mesh>("test");
    std::vector<int32_t> idx;
    for (size_t i = 0; i < tris.size(); ++i) {
        for (Vector3 p : {tris[i].a, tris[i].b, tris[i].c}) {
            idx.push_back(static_cast<int32_t>(m->vertices.size()));
            m->vertices.push_back(p);
            m->uv.push_back({float(i), 0});
            m->uv2.push_back({0, float(i)});
        }
    }
    m->SetTriangles(idx, 0);
    return m;
}

// A unit right triangle in the plane z = z0, offset along x.
Tri Flat(float x0, float z0) { return {{x0, 0, z0}, {x0 + 1, 0, z0}, {x0, 1, z0}}; }

// All three corners carry the same UV1, so weights that sum to 1 give back the index apart from
// rounding error. Rounding to nearest matters: a plain cast would turn 2.9999998 into 2.
int SourceOf(const Kroma_Result* r) { return static_cast<int>(std::lround(r->UV1().x)); }

}  // namespace

// The triangles start at x 0, 2, 4 and 6 and each is one wide, so the root's box runs from 0 to 7.
// Four triangles still fit in one leaf; the next test adds a fifth and gets a split.
TEST(Kroma_Tree, FourTrianglesMakeOneLeafInReverseOrder) {
    Kroma_Tree tree;
    tree.SetMesh(MakeMesh({Flat(0, 0), Flat(2, 0), Flat(4, 0), Flat(6, 0)}), 0);
    ASSERT_EQ(tree.nodes.size(), 1u);
    const Kroma_Node& root = *tree.nodes[0];
    EXPECT_FALSE(root.Split);
    EXPECT_EQ(root.TriangleIndex, 0);
    EXPECT_EQ(root.TriangleCount, 4);
    EXPECT_EQ(root.Bound.min(), Vector3(0, 0, 0));
    EXPECT_EQ(root.Bound.max(), Vector3(7, 1, 0));
    ASSERT_EQ(tree.triangles.size(), 4u);
    EXPECT_EQ(tree.triangles[0]->PointA, Vector3(6, 0, 0));  // extracted last to first
    EXPECT_EQ(tree.triangles[3]->PointA, Vector3(0, 0, 0));
    EXPECT_EQ(tree.triangles[3]->Coord2A, Vector2(0, 0));
    EXPECT_EQ(tree.triangles[0]->Coord2A, Vector2(0, 3));
}

// The pivot 16/3 lies midway between the smallest and largest mean, (1/3 + 31/3) / 2. It only
// decides the order of the list. The cut itself goes by count, 5 / 2 = 2, so the halves hold 2 and
// 3 triangles although four of the means lie below the pivot.
TEST(Kroma_Tree, FiveTrianglesSplitAtTheMiddleAroundTheMeanPivot) {
    // Means on x: 1/3, 4/3, 7/3, 10/3 and 31/3; pivot 16/3. Only the far one is above it.
    Kroma_Tree tree;
    tree.SetMesh(MakeMesh({Flat(0, 0), Flat(1, 0), Flat(2, 0), Flat(3, 0), Flat(10, 0)}), 0);
    ASSERT_EQ(tree.nodes.size(), 3u);
    const Kroma_Node &root = *tree.nodes[0], &lo = *tree.nodes[1], &hi = *tree.nodes[2];
    EXPECT_TRUE(root.Split);
    // Children are positions in tree.nodes. PositiveIndex leads to the half with the lower x
    // values here, and NegativeIndex to the half with the higher ones.
    EXPECT_EQ(root.PositiveIndex, 1);
    EXPECT_EQ(root.NegativeIndex, 2);
    EXPECT_FALSE(lo.Split);
    EXPECT_FALSE(hi.Split);
    EXPECT_EQ(lo.TriangleIndex, 0);
    EXPECT_EQ(lo.TriangleCount, 2);
    EXPECT_EQ(hi.TriangleIndex, 2);
    EXPECT_EQ(hi.TriangleCount, 3);
    // The scan from the back writes the four below the pivot from the front, in mesh order again.
    std::vector<float> xs;
    for (const Kroma_Triangle* t : tree.triangles) xs.push_back(t->PointA.x);
    EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 3, 10}));
    // Each box fits only its own triangles: the low leaf holds those starting at x 0 and 1 and
    // ends at 2, and the high leaf holds 2, 3 and 10 and starts at 2. The boxes may touch, so a
    // search cannot assume a point belongs to just one of them.
    EXPECT_EQ(lo.Bound.max().x, 2.0f);
    EXPECT_EQ(hi.Bound.min().x, 2.0f);
}

TEST(Kroma_Tree, SegmentHitsIncludeTheEndPointAndBackFaces) {
    Kroma_Tree tree;
    tree.SetMesh(MakeMesh({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}), 0);
    Kroma_Result* r = tree.FindBetweenNearest({0.25f, 0.25f, -1}, {0.25f, 0.25f, 0});
    ASSERT_NE(r, nullptr);
    // Distance01 is the fraction of the segment travelled, not a length: the plane is met exactly
    // at the end point, hence 1. The weights go to corners A, B and C in that order, so (0.25,
    // 0.25) gives 1 - 0.25 - 0.25 = 0.5 for A.
    EXPECT_EQ(r->Distance01, 1.0f);
    EXPECT_EQ(r->Weights, Vector3(0.5f, 0.25f, 0.25f));
    EXPECT_EQ(tree.FindBetweenNearest({0.25f, 0.25f, -1}, {0.25f, 0.25f, -0.001f}), nullptr);
    r = tree.FindBetweenNearest({0.25f, 0.25f, 1}, {0.25f, 0.25f, -1});  // from the other side
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Distance01, 0.5f);
    EXPECT_EQ(tree.FindBetweenNearest({2, 2, -1}, {2, 2, 1}), nullptr);         // beside it
    // A segment lying in the triangle's plane has no single crossing point, so it counts as a miss
    // even though it runs through the triangle's interior.
    EXPECT_EQ(tree.FindBetweenNearest({0, 0.5f, 0}, {1, 0.5f, 0}), nullptr);    // in its plane
    EXPECT_EQ(tree.FindBetweenNearest({0.2f, 0.2f, 0}, {0.2f, 0.2f, 0}), nullptr);  // no length
}

TEST(Kroma_Tree, NearestIsTheFirstCrossingAndAllListsEvery) {
    Kroma_Tree tree;
    tree.SetMesh(MakeMesh({Flat(0, 2), Flat(0, 1), Flat(5, 1)}), 0);
    // The segment runs from z 0 to 3 and meets the plane z = 1 first, at 1/3 of its length. That
    // plane belongs to mesh triangle 1. Walked backwards, the same segment meets z = 2 first,
    // which is triangle 0, so the answer follows the direction and not the list order.
    Kroma_Result* r = tree.FindBetweenNearest({0.2f, 0.2f, 0}, {0.2f, 0.2f, 3});
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SourceOf(r), 1);
    EXPECT_NEAR(r->Distance01, 1.0f / 3.0f, 1e-6);
    r = tree.FindBetweenNearest({0.2f, 0.2f, 3}, {0.2f, 0.2f, 0});
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SourceOf(r), 0);

    // The returned reference is the shared static list Kroma_Tree::results, so the next such
    // search changes what it shows. That is why the search that finds nothing comes last, after
    // the entries have been checked.
    const std::vector<Kroma_Result*>& all = tree.FindBetweenAll({0.2f, 0.2f, 0}, {0.2f, 0.2f, 3});
    ASSERT_EQ(all.size(), 2u);
    // In triangle-list order, which is the mesh reversed here.
    EXPECT_EQ(SourceOf(all[0]), 1);
    EXPECT_EQ(SourceOf(all[1]), 0);
    EXPECT_EQ(&all, &Kroma_Tree::results);
    EXPECT_TRUE(tree.FindBetweenAll({9, 9, 0}, {9, 9, 3}).empty());
}

TEST(Kroma_Tree, TiesGoToTheLaterTriangleForSegmentsAndTheEarlierForDistances) {
    Kroma_Tree tree;
    // Both copies give identical distances, so only the UV index tells which one was chosen.
    // Reversed extraction puts mesh triangle 1 first in the list, so a later entry winning shows
    // as source 0 and an earlier one as source 1.
    tree.SetMesh(MakeMesh({Flat(0, 1), Flat(0, 1)}), 0);  // the same triangle twice
    ASSERT_NE(tree.FindBetweenNearest({0.2f, 0.2f, 0}, {0.2f, 0.2f, 2}), nullptr);
    EXPECT_EQ(SourceOf(tree.FindBetweenNearest({0.2f, 0.2f, 0}, {0.2f, 0.2f, 2})), 0);
    // list order: [mesh 1, mesh 0]; the segment search keeps the later entry, the distance searches the earlier.
    EXPECT_EQ(SourceOf(tree.FindNearest({0.2f, 0.2f, 0}, 5)), 1);
    EXPECT_EQ(SourceOf(tree.FindPerpendicularNearest({0.2f, 0.2f, 0}, 5)), 1);
    EXPECT_EQ(tree.FindPerpendicularAll({0.2f, 0.2f, 0}, 5).size(), 2u);
}

TEST(Kroma_Tree, DistanceSearchesHonourTheRadius) {
    Kroma_Tree tree;
    tree.SetMesh(MakeMesh({{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}}), 0);
    // A radius that is zero, negative or not a number finds nothing. NaN fails every ordered
    // comparison, so a guard that only rejects radius <= 0 would let it through.
    EXPECT_EQ(tree.FindNearest({0.5f, 0.5f, 1}, 0), nullptr);
    EXPECT_EQ(tree.FindNearest({0.5f, 0.5f, 1}, -1), nullptr);
    EXPECT_EQ(tree.FindNearest({0.5f, 0.5f, 1}, std::numeric_limits<float>::quiet_NaN()), nullptr);
    EXPECT_TRUE(tree.FindPerpendicularAll({0.5f, 0.5f, 1}, 0).empty());
    Kroma_Result* r = tree.FindNearest({0.5f, 0.5f, 1}, 4);
    ASSERT_NE(r, nullptr);
    // For point searches Distance01 is the distance divided by the radius: 1 / 4 = 0.25. The point
    // stands over (0.5, 0.5) of a triangle with legs of 2, so B and C weigh 0.25 each and A keeps
    // 0.5.
    EXPECT_NEAR(r->Distance01, 0.25f, 1e-6);
    EXPECT_NEAR(r->Weights.x, 0.5f, 1e-6);
    EXPECT_EQ(tree.FindNearest({0.5f, 0.5f, 1}, 1), nullptr);  // box exactly one away: not nearer than 1
    EXPECT_EQ(tree.FindNearest({0.5f, 0.5f, 1}, 0.99f), nullptr);
    // Beyond the hypotenuse the nearest search clamps to an edge; the perpendicular one declines.
    r = tree.FindNearest({3, 3, 0}, 10);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->Point().x, 1, 1e-5);
    EXPECT_NEAR(r->Point().y, 1, 1e-5);
    EXPECT_EQ(tree.FindPerpendicularNearest({3, 3, 0}, 10), nullptr);
}

TEST(Kroma_Tree, PointAboveAnEdgeLiesOnThatEdge) {
    Kroma_Triangle t;
    t.PointA = {0, 0, 0};
    t.PointB = {2, 0, 0};
    t.PointC = {0, 2, 0};
    Vector3 w;
    // This form returns the squared distance, 5 * 5 = 25, and clamps to the triangle. The form
    // with a fourth argument writes the squared distance there and returns whether the point lies
    // over the triangle.
    EXPECT_EQ(Kroma_Helper::ClosestBarycentric({1, 0, 5}, t, w), 25.0f);
    EXPECT_EQ(w, Vector3(0.5f, 0.5f, 0));
    float d2 = 0;
    EXPECT_TRUE(Kroma_Helper::ClosestBarycentric({1, 0, 5}, t, w, d2));  // on the edge still counts as over it
    EXPECT_EQ(w, Vector3(0.5f, 0.5f, 0));
    EXPECT_EQ(d2, 25.0f);
    EXPECT_FALSE(Kroma_Helper::ClosestBarycentric({1, -0.5f, 5}, t, w, d2));
    // Past a corner the edge clamp holds the corner itself.
    EXPECT_NEAR(Kroma_Helper::ClosestBarycentric({-1, -1, 0}, t, w), 2.0f, 1e-6);
    EXPECT_EQ(w, Vector3(1, 0, 0));

    // A point exactly on the line counts as both left and right of it. Both tests being inclusive
    // is what lets a point on a shared edge belong to the triangles on either side; for a line
    // along +x, left is the side of larger y.
    EXPECT_TRUE(Kroma_Helper::PointLeftOfLine({0, 0}, {1, 0}, {0.5f, 0}));
    EXPECT_TRUE(Kroma_Helper::PointRightOfLine({0, 0}, {1, 0}, {0.5f, 0}));
    EXPECT_TRUE(Kroma_Helper::PointLeftOfLine({0, 0}, {1, 0}, {0.5f, 1}));
    EXPECT_FALSE(Kroma_Helper::PointRightOfLine({0, 0}, {1, 0}, {0.5f, 1}));

    // A zero-length edge projects to its middle.
    Kroma_Triangle line;
    // With all three corners at one point every edge has zero length, so projecting by dividing by
    // the squared length would be 0 / 0. The distance must still come out finite: 3 * 3 = 9.
    line.PointA = line.PointB = {0, 0, 0};
    line.PointC = {0, 0, 0};
    EXPECT_EQ(Kroma_Helper::ClosestBarycentric({0, 0, 3}, line, w), 9.0f);
}

TEST(Kroma_Tree, SubMeshIndexPastTheEndUsesTheLast) {
    auto m = MakeMesh({Flat(0, 0), Flat(2, 0), Flat(4, 0)});
    // Taken as a copy on purpose: the next line replaces sub-mesh 0, and the iterators passed to
    // both calls must keep pointing at the full list of nine indices. Sub-mesh 0 ends with one
    // triangle and sub-mesh 1 with two.
    std::vector<int32_t> all = m->subMeshes[0];
    m->SetTriangles({all.begin(), all.begin() + 3}, 0);
    m->SetTriangles({all.begin() + 3, all.end()}, 1);
    Kroma_Tree tree;
    tree.SetMesh(m, 7);
    EXPECT_EQ(tree.triangles.size(), 2u);
    // The tree records the index it was asked for, 7, and not the 1 it actually used.
    EXPECT_EQ(tree.subMeshIndex, 7);
    tree.SetMesh(m, 0);
    EXPECT_EQ(tree.triangles.size(), 1u);
    tree.SetMesh(m, -1);  // no triangles, yet a (searchable, empty) tree
    EXPECT_TRUE(tree.triangles.empty());
    // IsReady says that a mesh has been set, not that there is anything to hit, so callers still
    // have to expect null from a search.
    EXPECT_TRUE(tree.IsReady());
    EXPECT_EQ(tree.FindBetweenNearest({0, 0, -1}, {0, 0, 1}), nullptr);
    EXPECT_EQ(tree.FindNearest({0, 0, 0}, 1), nullptr);
}

TEST(Kroma_Tree, RebuildsOnlyWhenSomethingChanged) {
    auto m = MakeMesh({Flat(0, 0), Flat(2, 0)});
    Kroma_Tree tree;
    tree.SetMesh(m, 0);
    Kroma_Triangle* first = tree.triangles[0];
    // Vertex 0 is corner A of mesh triangle 0, which sits at list position 1 because extraction
    // reverses the order. A moved vertex leaves the count unchanged and goes unnoticed, so code
    // that deforms a mesh has to pass true to force a rebuild.
    m->vertices[0] = {0, 0, 9};  // moved, same count: kept
    tree.SetMesh(m, 0);
    EXPECT_EQ(tree.triangles[0], first);
    EXPECT_EQ(tree.triangles[1]->PointA, Vector3(0, 0, 0));
    tree.SetMesh(m, 0, true);
    EXPECT_EQ(tree.triangles[1]->PointA, Vector3(0, 0, 9));
    // The extra vertex belongs to no triangle; it only raises the count from 6 to 7, which is
    // enough to trigger a rebuild without the force flag.
    m->vertices.push_back({});
    m->uv.push_back({});
    tree.SetMesh(m, 0);
    EXPECT_EQ(tree.vertexCount, 7);
    tree.SetMesh(nullptr, 0);
    EXPECT_FALSE(tree.IsReady());
    EXPECT_EQ(tree.mesh, nullptr);
    EXPECT_EQ(tree.FindBetweenNearest({0, 0, -1}, {0, 0, 1}), nullptr);
    EXPECT_TRUE(tree.FindPerpendicularAll({0, 0, 0}, 1).empty());
}

TEST(Kroma_Tree, IndexOutsideTheVerticesIsRefusedAndTheOldTreeKept) {
    Kroma_Tree tree;
    tree.SetMesh(MakeMesh({Flat(0, 0)}), 0);
    auto bad = MakeMesh({Flat(0, 0), Flat(2, 0)});
    // Entry 4 is the second corner of the second triangle, and the valid indices are 0 to 5. The
    // first triangle is good, so the check has to cover the whole list and not only its start.
    bad->subMeshes[0][4] = 99;
    try {
        tree.SetMesh(bad, 0);
        FAIL() << "expected Kroma_Exception";
    } catch (const Kroma_Exception& e) {
        EXPECT_NE(std::string(e.what()).find("cannot search mesh 'test'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("index 99"), std::string::npos) << e.what();
    }
    // The search still hits the earlier mesh, so indices must be checked before the old triangles
    // and nodes are given up. Clearing first would leave the tree empty after the throw.
    EXPECT_NE(tree.FindBetweenNearest({0.2f, 0.2f, -1}, {0.2f, 0.2f, 1}), nullptr);
    bad->subMeshes[0][4] = -1;
    EXPECT_THROW(tree.SetMesh(bad, 0), Kroma_Exception);
    // A trailing partial triangle is ignored, not read.
    auto partial = MakeMesh({Flat(0, 0)});
    // Four indices make one triangle and one left over. The leftover value 1000 is out of range,
    // so this also shows that the range check stops at the last complete triangle.
    partial->subMeshes[0].push_back(1000);
    EXPECT_NO_THROW(tree.SetMesh(partial, 0));
    EXPECT_EQ(tree.triangles.size(), 1u);
}

TEST(Kroma_Tree, MissingUVsWarnAndReadAsZero) {
    auto m = MakeMesh({Flat(3, 0)});
    // The two sets fail in different ways, one empty and one shorter than the vertex list, and
    // each has its own warning text. Reading the short set by vertex index would run past its end.
    m->uv.clear();
    m->uv2.resize(1);
    LogCapture logs;
    Kroma_Tree tree;
    tree.SetMesh(m, 0);
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "has no first UV set"));
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "1 second-set UVs for 3 vertices"));
    Kroma_Result* r = tree.FindBetweenNearest({3.2f, 0.2f, -1}, {3.2f, 0.2f, 1});
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->UV1(), Vector2(0, 0));
    logs.Clear();
    tree.SetMesh(m, 0, true);  // one warning per mesh, not per rebuild
    EXPECT_EQ(logs.Count(LogLevel::Warning, "UV"), 0);
}

TEST(Kroma_Tree, PoolsRecycleEverything) {
    auto m = MakeMesh({Flat(0, 0), Flat(2, 0), Flat(4, 0), Flat(6, 0), Flat(8, 0), Flat(10, 0)});
    Kroma_Tree tree;
    tree.SetMesh(m, 0);
    // The pools are shared by all trees and outlive each test, so only differences in their counts
    // mean anything. Six triangles exceed one leaf and make a root with two leaves, hence the 3
    // nodes below.
    const int tris = Kroma_Triangle::PoolCount(), nodes = Kroma_Node::PoolCount();
    tree.Clear();
    EXPECT_EQ(Kroma_Triangle::PoolCount(), tris + 6);
    EXPECT_EQ(Kroma_Node::PoolCount(), nodes + 3);
    tree.SetMesh(m, 0);
    EXPECT_EQ(Kroma_Triangle::PoolCount(), tris);
    EXPECT_EQ(Kroma_Node::PoolCount(), nodes);

    tree.FindBetweenAll({0.2f, 0.2f, -1}, {0.2f, 0.2f, 1});
    const int results = Kroma_Result::PoolCount();
    // Each search hands the previous results back before it takes new ones, so the pool count
    // holds steady over repeated calls. The last result stays out until ClearResults returns it,
    // which gives the + 1 below.
    for (int i = 0; i < 10; ++i) tree.FindBetweenAll({0.2f, 0.2f, -1}, {0.2f, 0.2f, 1});
    EXPECT_EQ(Kroma_Result::PoolCount(), results);
    Kroma_Tree::ClearResults();
    EXPECT_EQ(Kroma_Result::PoolCount(), results + 1);

    Kroma_Node* n = Kroma_Node::Spawn();
    n->Split = true;
    n->PositiveIndex = 4;
    n->Bound = Bounds({1, 1, 1}, {2, 2, 2});
    // Despawn returns null so that a caller can clear its own pointer in the same statement. The
    // node can still be read below because it goes back to the pool and is not deleted.
    EXPECT_EQ(Kroma_Node::Despawn(n), nullptr);
    EXPECT_FALSE(n->Split);  // reset on the way back
    EXPECT_EQ(n->PositiveIndex, 0);
    EXPECT_EQ(n->Bound, Bounds());
}

// ---- the tree against a scan of every triangle ----

namespace {

std::vector<Tri> RandomSoup(std::mt19937& rng, int n) {
    std::uniform_real_distribution<float> pos(-10, 10), off(-0.6f, 0.6f);
    std::vector<Tri> tris;
    for (int i = 0; i < n; ++i) {
        Vector3 c{pos(rng), pos(rng), pos(rng)};
        // Braced initialisers are evaluated left to right, so the random draws keep a fixed order
        // for a given seed. Constructor calls with parentheses would leave that order to the
        // compiler.
        tris.push_back({c + Vector3{off(rng), off(rng), off(rng)}, c + Vector3{off(rng), off(rng), off(rng)},
                        c + Vector3{off(rng), off(rng), off(rng)}});
    }
    return tris;
}

// A closed surface with shared vertices, as real meshes are.
std::shared_ptr<Mesh> Sphere(std::mt19937& rng) {
    auto m = Mesh::CreateSphere(6.0f, 72, 70);  // about 10,000 triangles
    std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
    // Moving the shared vertices, rather than each triangle's corners, keeps neighbouring
    // triangles joined while breaking up the sphere's regular layout.
    for (Vector3& v : m->vertices) v += Vector3{jitter(rng), jitter(rng), jitter(rng)};
    return m;
}

}  // namespace

TEST(Kroma_Tree, AgreesWithAScanOfEveryTriangle) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> pos(-12, 12), len(0.01f, 30);
    std::vector<std::shared_ptr<Mesh>> meshes{MakeMesh(RandomSoup(rng, 10000)), Sphere(rng)};
    for (const auto& mesh : meshes) {
        Kroma_Tree tree;
        tree.SetMesh(mesh, 0);
        // The scan walks the tree's own list and calls the same helper functions, so both sides do
        // the same arithmetic. That is why triangles and distances are compared exactly, and why a
        // difference points at the pruning or the tie rule.
        const auto& tris = tree.triangles;
        int hits = 0, near = 0;
        for (int q = 0; q < 2000; ++q) {
            Vector3 a{pos(rng), pos(rng), pos(rng)};
            Vector3 dir = Vector3{pos(rng), pos(rng), pos(rng)}.Normalized();
            Vector3 b = a + dir * len(rng);
            // Scan: nearest hit, later entries winning ties.
            int best = -1;
            float bestS = 0;
            std::vector<int> every;
            for (size_t i = 0; i < tris.size(); ++i) {
                Vector3 w;
                float s;
                if (Kroma_Helper::IntersectBarycentric(a, b, *tris[i], w, s)) {
                    every.push_back(static_cast<int>(i));
                    if (best < 0 || s <= bestS) {
                        best = static_cast<int>(i);
                        bestS = s;
                    }
                }
            }
            Kroma_Result* r = tree.FindBetweenNearest(a, b);
            if (best < 0) {
                EXPECT_EQ(r, nullptr) << "query " << q;
            } else {
                ASSERT_NE(r, nullptr) << "query " << q;
                EXPECT_EQ(r->Triangle, tris[static_cast<size_t>(best)]) << "query " << q;
                EXPECT_EQ(r->Distance01, bestS);
                ++hits;
            }
            const std::vector<Kroma_Result*>& all = tree.FindBetweenAll(a, b);
            ASSERT_EQ(all.size(), every.size()) << "query " << q;
            for (size_t k = 0; k < every.size(); ++k) EXPECT_EQ(all[k]->Triangle, tris[static_cast<size_t>(every[k])]);

            // Nearest point within a radius: smallest squared distance, earlier entries winning ties.
            if (q % 4 == 0) {
                const float radius = 1.5f;
                int bn = -1;
                float bd = radius * radius;
                for (size_t i = 0; i < tris.size(); ++i) {
                    Vector3 w;
                    float d2 = Kroma_Helper::ClosestBarycentric(a, *tris[i], w);
                    // The first candidate may lie exactly on the radius, but after that only a
                    // strictly smaller distance replaces it, so the earlier of two equals stays.
                    // The segment scan above uses <= throughout and therefore keeps the later one.
                    if (bn < 0 ? d2 <= bd : d2 < bd) {
                        bn = static_cast<int>(i);
                        bd = d2;
                    }
                }
                Kroma_Result* n = tree.FindNearest(a, radius);
                if (bn < 0) {
                    EXPECT_EQ(n, nullptr) << "query " << q;
                } else {
                    ASSERT_NE(n, nullptr) << "query " << q;
                    EXPECT_EQ(n->Triangle, tris[static_cast<size_t>(bn)]) << "query " << q;
                    EXPECT_EQ(n->Distance01, std::sqrt(bd) / radius);
                    ++near;
                }
            }
        }
        // Without these minimums the test would also pass if almost every query missed and null
        // was compared with null.
        EXPECT_GT(hits, 100);  // the queries do exercise hits
        EXPECT_GT(near, 20);
    }
}

TEST(Kroma_Tree, SurvivesDegenerateAndNonFiniteMeshes) {
    std::mt19937 rng(5);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_real_distribution<float> pos(-5, 5);
    // Half of the draws are ordinary numbers; NaN, the two infinities, 1e30 and zero take one in
    // ten each. Bad values therefore mix with good ones inside a single triangle or query.
    auto value = [&]() {
        switch (pick(rng)) {
            case 0: return nan;
            case 1: return inf;
            case 2: return -inf;
            case 3: return 1e30f;
            case 4: return 0.0f;
            default: return pos(rng);
        }
    };
    for (int round = 0; round < 40; ++round) {
        std::vector<Tri> tris;
        int n = 1 + round * 7;
        for (int i = 0; i < n; ++i) {
            Vector3 a{value(), value(), value()};
            // About three triangles in ten repeat corner A as corner B, which gives them a
            // zero-length edge and no area.
            Tri t{a, pick(rng) < 3 ? a : Vector3{value(), value(), value()}, {value(), value(), value()}};
            tris.push_back(t);
        }
        Kroma_Tree tree;
        tree.SetMesh(MakeMesh(tris), 0);
        for (int q = 0; q < 50; ++q) {
            Vector3 a{value(), value(), value()}, b{value(), value(), value()};
            Kroma_Result* r = tree.FindBetweenNearest(a, b);
            if (r) {
                // Written as a condition that has to hold, so a NaN distance fails it. Testing for
                // values below 0 or above 1 would let NaN pass. The searches after it only have to
                // return, even with a NaN or infinite radius.
                EXPECT_TRUE(r->Distance01 >= 0 && r->Distance01 <= 1);
            }
            tree.FindBetweenAll(a, b);
            tree.FindNearest(a, std::fabs(value()));
            tree.FindPerpendicularNearest(a, 3);
            tree.FindPerpendicularAll(b, 3);
        }
    }
}

// ---- pruned searches against exhaustive scans, where ties are common ----

namespace {

// A 10,000-triangle mesh full of exact ties: a grid on integer coordinates (segments through its vertices and
// edges hit several triangles at the same distance), every tenth triangle duplicated further down the list,
// and a loose soup around it. UVs differ per triangle so a wrong pick among equals shows.
std::shared_ptr<Mesh> TieMesh(std::mt19937& rng) {
    std::vector<Tri> tris;
    // The 40 by 40 cells give 3200 triangles, two per cell, split along the diagonal from p to
    // pxy. Small integer coordinates are exact in float, so neighbours meet at identical
    // positions.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            Vector3 p{float(x), float(y), 0}, px{float(x + 1), float(y), 0}, py{float(x), float(y + 1), 0},
                pxy{float(x + 1), float(y + 1), 0};
            tris.push_back({p, px, pxy});
            tris.push_back({p, pxy, py});
        }
    std::uniform_real_distribution<float> pos(0, 40), off(-1.5f, 1.5f), z(-8, 8);
    while (tris.size() < 9000) {
        Vector3 c{pos(rng), pos(rng), z(rng)};
        tris.push_back({c + Vector3{off(rng), off(rng), off(rng)}, c + Vector3{off(rng), off(rng), off(rng)},
                        c + Vector3{off(rng), off(rng), off(rng)}});
    }
    // A step of 9 copies entries 0, 9, 18 up to 8991, which makes 1000 copies, all taken from the
    // first 9000, so no copy is copied again.
    for (size_t i = 0; tris.size() < 10000; i += 9) tris.push_back(tris[i]);
    // Shuffling comes before MakeMesh, so the UV index names the shuffled position and equal
    // triangles end up far apart in the list, often in different leaves.
    std::shuffle(tris.begin(), tris.end(), rng);
    auto m = MakeMesh(tris);
    std::uniform_real_distribution<float> uv(0, 1);
    for (Vector2& c : m->uv) c += Vector2{0, uv(rng)};
    return m;
}

void ExpectSameResult(const Kroma_Result* r, const Kroma_Triangle* t, Vector3 w, float d01, int q) {
    // In a helper a failed ASSERT returns from the helper only. That is enough to protect the
    // reads of r below, and the calling test goes on to its next query.
    ASSERT_NE(r, nullptr) << "query " << q;
    EXPECT_EQ(r->Triangle, t) << "query " << q;
    EXPECT_EQ(r->Weights, w) << "query " << q;
    EXPECT_EQ(r->Distance01, d01) << "query " << q;
    // The expected UVs are worked out from the scan's triangle and weights, so a duplicate with
    // the same shape and distance but other UVs is still caught.
    Kroma_Result expected;
    expected.Triangle = const_cast<Kroma_Triangle*>(t);
    expected.Weights = w;
    EXPECT_EQ(r->UV1(), expected.UV1()) << "query " << q;
    EXPECT_EQ(r->UV2(), expected.UV2()) << "query " << q;
}

}  // namespace

TEST(Kroma_Tree, PrunedSearchesPickWhatAnExhaustiveScanPicks) {
    std::mt19937 rng(2026);
    auto mesh = TieMesh(rng);
    Kroma_Tree tree;
    tree.SetMesh(mesh, 0);
    const auto& tris = tree.triangles;
    ASSERT_EQ(tris.size(), 10000u);
    std::uniform_real_distribution<float> pos(-2, 42), z(-10, 10), radius(0.3f, 4);
    std::uniform_int_distribution<int> grid(0, 40);
    int ties = 0, hits = 0, nears = 0;
    for (int q = 0; q < 3000; ++q) {
        // Half the queries aim exactly at grid vertices or edge midpoints, where equal distances meet.
        Vector3 a, b;
        if (q % 2 == 0) {
            // Every fourth query adds 0.5 to x and aims at the middle of a cell's edge; the other
            // even ones aim at a grid vertex. The start lies between z -21 and -1 and the end at
            // 12, so the segment always crosses the grid plane, and every eighth query runs the
            // other way.
            const Vector3 on{float(grid(rng)) + (q % 4 == 0 ? 0.5f : 0.0f), float(grid(rng)), 0};
            a = on + Vector3{0, 0, -z(rng) - 11};
            b = on + Vector3{0, 0, 12};
            if (q % 8 == 0) std::swap(a, b);
        } else {
            a = {pos(rng), pos(rng), z(rng)};
            b = {pos(rng), pos(rng), z(rng)};
        }

        int best = -1, equal = 0;
        float bestS = 0;
        Vector3 bestW;
        for (size_t i = 0; i < tris.size(); ++i) {
            Vector3 w;
            float s;
            if (!Kroma_Helper::IntersectBarycentric(a, b, *tris[i], w, s)) continue;
            // Equals are counted before best and bestS change, and a strictly nearer hit starts
            // the count again. Distances 0.5, 0.5, 0.3 give 0, 1, 0, so only ties at the final
            // nearest distance count.
            if (best >= 0 && s == bestS) ++equal;
            if (best < 0 || s < bestS) equal = 0;
            if (best < 0 || s <= bestS) best = static_cast<int>(i), bestS = s, bestW = w;
        }
        Kroma_Result* r = tree.FindBetweenNearest(a, b);
        if (best < 0) {
            EXPECT_EQ(r, nullptr) << "query " << q;
        } else {
            ExpectSameResult(r, tris[static_cast<size_t>(best)], bestW, bestS, q);
            ++hits;
            ties += equal > 0;
        }

        // The start point as a point query: nearest, nearest over the triangle, and every triangle it lies over.
        const float rad = radius(rng), D = rad * rad;
        int bn = -1, bp = -1;
        float bd = D, bpd = D;
        Vector3 bnw, bpw;
        std::vector<int> over;
        for (size_t i = 0; i < tris.size(); ++i) {
            Vector3 w;
            float d2 = Kroma_Helper::ClosestBarycentric(a, *tris[i], w);
            // This has to use w and d2 before the next call, which writes both again for the
            // perpendicular search.
            if (bn < 0 ? d2 <= bd : d2 < bd) bn = static_cast<int>(i), bd = d2, bnw = w;
            if (Kroma_Helper::ClosestBarycentric(a, *tris[i], w, d2) && d2 <= D) {
                over.push_back(static_cast<int>(i));
                if (bp < 0 ? d2 <= bpd : d2 < bpd) bp = static_cast<int>(i), bpd = d2, bpw = w;
            }
        }
        Kroma_Result* n = tree.FindNearest(a, rad);
        if (bn < 0) {
            EXPECT_EQ(n, nullptr) << "query " << q;
        } else {
            ExpectSameResult(n, tris[static_cast<size_t>(bn)], bnw, std::sqrt(bd) / rad, q);
            ++nears;
        }
        Kroma_Result* p = tree.FindPerpendicularNearest(a, rad);
        if (bp < 0) EXPECT_EQ(p, nullptr) << "query " << q;
        else ExpectSameResult(p, tris[static_cast<size_t>(bp)], bpw, std::sqrt(bpd) / rad, q);
        const std::vector<Kroma_Result*>& all = tree.FindPerpendicularAll(a, rad);
        // The list must hold each triangle the point lies over within the radius, in triangle-list
        // order and not sorted by distance. Pruning may skip boxes but must not change the order
        // in which leaves are visited.
        ASSERT_EQ(all.size(), over.size()) << "query " << q;
        for (size_t k = 0; k < over.size(); ++k) EXPECT_EQ(all[k]->Triangle, tris[static_cast<size_t>(over[k])]);
    }
    EXPECT_GT(hits, 1000);
    // A tie here is a query whose nearest distance is shared by at least two triangles.
    EXPECT_GT(ties, 300);  // the tie rules were really put to the test
    EXPECT_GT(nears, 500);
}

// The closest-point and perpendicular searches give the same weights at any mesh scale: a triangle with edges of
// 0.003 (its normal far shorter than any look-rotation tolerance) and the same triangle 1000 times larger, in a
// plane tilted off every axis so flattening onto the wrong plane would show.
TEST(Kroma_Tree, TinyTrianglesGiveTheWeightsOfTheirScaledUpCopies) {
    // The cross product of two edges is only about 0.0000075 long here. At 1000 times the size it
    // is a million times longer, so any fixed length tolerance would treat the two triangles
    // differently.
    const Vector3 a{0.0f, 0.0f, 0.0f}, b{0.003f, 0.001f, 0.0005f}, c{0.0007f, 0.0025f, 0.0012f};
    // The probes are a point off the plane near the centre, a point in the plane with weights 0.2,
    // 0.5 and 0.3, and a point in the plane beyond corner b, which needs clamping.
    const Vector3 probes[] = {(a + b + c) / 3.0f + Vector3{0.0003f, -0.0002f, 0.0004f}, a * 0.2f + b * 0.5f + c * 0.3f,
                              b * 1.3f - c * 0.3f};
    for (const Vector3& p : probes) {
        Kroma_Triangle small, large;
        small.PointA = a, small.PointB = b, small.PointC = c;
        large.PointA = a * 1000.0f, large.PointB = b * 1000.0f, large.PointC = c * 1000.0f;
        Vector3 ws, wl;
        Kroma_Helper::ClosestBarycentric(p, small, ws);
        Kroma_Helper::ClosestBarycentric(p * 1000.0f, large, wl);
        EXPECT_NEAR(ws.x, wl.x, 1e-3f);
        EXPECT_NEAR(ws.y, wl.y, 1e-3f);
        EXPECT_NEAR(ws.z, wl.z, 1e-3f);
    }
    // Through the tree: the perpendicular search over the tiny triangle lands on the weights of the large one.
    Kroma_Tree tinyTree, largeTree;
    tinyTree.SetMesh(MakeMesh({{a, b, c}}), 0);
    largeTree.SetMesh(MakeMesh({{a * 1000.0f, b * 1000.0f, c * 1000.0f}}), 0);
    const Vector3 inside = a * 0.2f + b * 0.5f + c * 0.3f;
    // The radius grows with the mesh, 0.01 against 10, so both searches cover the same relative
    // distance.
    Kroma_Result* rs = tinyTree.FindPerpendicularNearest(inside, 0.01f);
    ASSERT_NE(rs, nullptr);
    // Copied before the second search, so the checks do not depend on how long a result stays
    // valid once another search has run.
    const Vector3 ws = rs->Weights;
    Kroma_Result* rl = largeTree.FindPerpendicularNearest(inside * 1000.0f, 10.0f);
    ASSERT_NE(rl, nullptr);
    EXPECT_NEAR(ws.x, 0.2f, 1e-3f);
    EXPECT_NEAR(ws.y, rl->Weights.y, 1e-3f);
    EXPECT_NEAR(ws.z, rl->Weights.z, 1e-3f);
}

// A mesh without a second UV set reads (0, 0) there, with one warning, even when the pooled triangles it reuses
// last held a mesh that had one.
TEST(Kroma_Tree, MissingSecondUvSetReadsZeroRatherThanAnEarlierMesh) {
    LogCapture log;
    {
        Kroma_Tree first;
        first.SetMesh(MakeMesh({Flat(0, 0), Flat(2, 0)}), 0);
        Kroma_Result* r = first.FindBetweenNearest({0.2f, 0.2f, -1}, {0.2f, 0.2f, 1});
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->UV2(), Vector2(0, 0));  // triangle 0
        r = first.FindBetweenNearest({2.2f, 0.2f, -1}, {2.2f, 0.2f, 1});
        ASSERT_NE(r, nullptr);
        // Triangle 1 has the non-zero UV2, so it is the one that would show a value left behind in
        // a reused triangle.
        EXPECT_EQ(r->UV2(), Vector2(0, 1));
    }  // its triangles go back to the pool
    std::shared_ptr<Mesh> bare = MakeMesh({Flat(0, 0), Flat(2, 0)});
    bare->uv2.clear();
    Kroma_Tree second;
    second.SetMesh(bare, 0);
    // The forced second build repeats the whole extraction; the count of 1 at the end shows that
    // the warning is tied to the mesh and not to the build.
    second.SetMesh(bare, 0, true);
    for (float x : {0.2f, 2.2f}) {
        Kroma_Result* r = second.FindBetweenNearest({x, 0.2f, -1}, {x, 0.2f, 1});
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->UV2(), Vector2(0, 0)) << "at x " << x;
        EXPECT_EQ(r->UV1(), Vector2(x > 1 ? 1.0f : 0.0f, 0));
    }
    EXPECT_EQ(log.Count(LogLevel::Warning, "no second UV set"), 1);
}
