/*
 * Checks mesh data and the box geometry that goes with it: blend shape baking, validation,
 * sub-mesh access, normals, ready-made shapes and ray or distance queries on bounds. Many tests
 * take a fresh one-triangle mesh, change its public arrays directly, call one operation and
 * compare the result with numbers worked out by hand. Bad input is expected to be refused or
 * ignored without a crash, and where an error is logged a LogCapture set up beforehand counts it.
 * Validation and the ready-made shapes run as parameterised suites, one named test per table row.
 */
#include "platform/assets/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/core/Bounds.h"
#include "platform/core/Log.h"

namespace lip {
namespace {

// Compares by component, so a failure names the axis that is off. The reported line is the one in
// here, not the caller's.
void ExpectVecNear(Vector3 a, Vector3 b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// One triangle in the XY plane, wound to face -Z, with a full set of per-vertex arrays.
Mesh Triangle() {
    Mesh m("tri");
    // The winding gives the facing: (b - a) x (c - a) = (0,1,0) x (1,0,0) = (0,0,-1), the same as
    // the stored normals below.
    m.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    m.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    m.uv = {{0, 0}, {0, 1}, {1, 0}};
    m.subMeshes = {{0, 1, 2}};
    // The vertices were written straight into the field, so the bounds have to be brought up to
    // date by hand.
    m.RecalculateBounds();
    return m;
}

TEST(MeshBake, WeightsScaleDeltasByHundredths) {
    Mesh m = Triangle();
    // One delta per vertex, three here; any other number is refused.
    ASSERT_TRUE(m.AddBlendShapeFrame("lift", {{0, 0, 2}, {0, 0, 2}, {0, 0, 2}}));
    ASSERT_TRUE(m.AddBlendShapeFrame("stretch", {{0, 0, 0}, {0, 4, 0}, {0, 0, 0}},
                                     {{1, 0, 1}, {0, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(m.blendShapeCount(), 2);
    EXPECT_EQ(m.GetBlendShapeIndex("stretch"), 1);
    EXPECT_EQ(m.GetBlendShapeIndex("missing"), -1);

    Mesh out("Baked Mesh");
    // Weights are percentages. At 50 "lift" adds half of its 2 to every z, and at 25 "stretch"
    // adds a quarter of its 4 to the y of vertex 1, which goes from (0,1,0) to (0,2,1).
    m.BakeMesh({50.0f, 25.0f}, out);
    ExpectVecNear(out.vertices[0], {0, 0, 1});
    ExpectVecNear(out.vertices[1], {0, 2, 1});
    ExpectVecNear(out.vertices[2], {1, 0, 1});
    // (0,0,-1) + 0.25 * (1,0,1), renormalised.
    ExpectVecNear(out.normals[0], Vector3{0.25f, 0, -0.75f}.Normalized());
    ExpectVecNear(out.normals[1], {0, 0, -1});
    // The target keeps its own name and gets no blend shapes, while triangles and UVs are copied
    // from the source.
    EXPECT_EQ(out.name, "Baked Mesh");
    EXPECT_EQ(out.blendShapeCount(), 0);
    EXPECT_EQ(out.subMeshes, m.subMeshes);
    EXPECT_EQ(out.uv, m.uv);
    // The bounds follow the baked pose rather than the source: z is 1 throughout and y reaches 2.
    ExpectVecNear(out.bounds.min(), {0, 0, 1});
    ExpectVecNear(out.bounds.max(), {1, 2, 1});
    // The source is untouched.
    ExpectVecNear(m.vertices[1], {0, 1, 0});

    // Missing weights count as zero, extra ones are ignored; a rebake replaces the previous pose.
    m.BakeMesh({0.0f}, out);
    EXPECT_EQ(out.vertices, m.vertices);
    // The third weight has no shape to drive. Vertex 1 becomes (0,1,0) + (0,0,2) + (0,4,0) =
    // (0,5,2), with nothing left over from the earlier bakes into the same mesh.
    m.BakeMesh({100.0f, 100.0f, 100.0f}, out);
    ExpectVecNear(out.vertices[1], {0, 5, 2});
    auto baked = m.Baked({100.0f});
    ExpectVecNear(baked->vertices[2], {1, 0, 2});
    EXPECT_EQ(baked->name, "Baked Mesh");
}

// Three calls are refused: too few vertex deltas, too few normal deltas, and a name already taken.
// Each logs one error, and the shape count stays at the single valid one.
TEST(MeshBake, BadBlendShapesAreRefused) {
    Mesh m = Triangle();
    LogCapture log;
    EXPECT_FALSE(m.AddBlendShapeFrame("short", {{0, 0, 1}}));
    EXPECT_FALSE(m.AddBlendShapeFrame("normals", {{}, {}, {}}, {{}, {}}));
    ASSERT_TRUE(m.AddBlendShapeFrame("ok", {{}, {}, {}}));
    EXPECT_FALSE(m.AddBlendShapeFrame("ok", {{}, {}, {}}));
    EXPECT_EQ(m.blendShapeCount(), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "already exists"));
    EXPECT_EQ(log.Count(LogLevel::Error, "blend shape"), 3);

    m.BakeMesh({}, m);  // baking onto itself would read what it writes
    EXPECT_TRUE(log.Contains(LogLevel::Error, "into itself"));
}

struct ValidateCase {
    const char* label;
    std::function<void(Mesh&)> breakIt;
    const char* messagePart;  // empty: valid
};

class MeshValidate : public ::testing::TestWithParam<ValidateCase> {};

// Each case breaks its own new triangle, so no damage carries over. Only a part of the message is
// matched, which leaves the rest of its wording free to change.
TEST_P(MeshValidate, ReportsFirstProblem) {
    Mesh m = Triangle();
    GetParam().breakIt(m);
    std::string err = m.Validate();
    if (std::string(GetParam().messagePart).empty()) {
        EXPECT_EQ(err, "");
    } else {
        EXPECT_NE(err.find(GetParam().messagePart), std::string::npos) << err;
    }
}

// The closing lambda turns the label into the test's name, so labels must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeshValidate,
    ::testing::Values(
        ValidateCase{"Valid", [](Mesh&) {}, ""},
        ValidateCase{"OptionalArraysEmpty", [](Mesh& m) { m.normals.clear(); m.uv.clear(); }, ""},
        ValidateCase{"IndexPastEnd", [](Mesh& m) { m.subMeshes[0][2] = 3; }, "index 2 is 3, outside 0..2"},
        ValidateCase{"NegativeIndex", [](Mesh& m) { m.subMeshes.push_back({0, -1, 2}); }, "sub-mesh 1 index 1"},
        ValidateCase{"PartialTriangle", [](Mesh& m) { m.subMeshes[0].push_back(0); }, "not a multiple of 3"},
        ValidateCase{"ShortUv", [](Mesh& m) { m.uv.pop_back(); }, "uv has 2 entries for 3 vertices"},
        ValidateCase{"LongUv2", [](Mesh& m) { m.uv2.assign(4, {}); }, "uv2 has 4 entries"},
        ValidateCase{"ShortNormals", [](Mesh& m) { m.normals.resize(1); }, "normals has 1"},
        ValidateCase{"Colors", [](Mesh& m) { m.colors.resize(2); }, "colors has 2"},
        ValidateCase{"NaNVertex", [](Mesh& m) { m.vertices[1].y = NAN; }, "vertex 1 is not finite"},
        ValidateCase{"StaleBlendShape",
                     [](Mesh& m) {
                         // The other arrays grow along with the vertices, leaving the shape's
                         // three deltas as the one mismatch; otherwise a short normals or uv array
                         // could be reported instead.
                         m.AddBlendShapeFrame("smile", {{}, {}, {}});
                         m.vertices.push_back({});
                         m.normals.push_back({});
                         m.uv.push_back({});
                     },
                     "blend shape 'smile' has 3 vertex deltas for 4"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Mesh, SubMeshAccess) {
    Mesh m = Triangle();
    // Writing to index 2 of a mesh with one sub-mesh fills the gap with an empty sub-mesh 1. The
    // joined list then holds sub-mesh 0 followed by sub-mesh 2.
    m.SetTriangles({2, 1, 0}, 2);
    EXPECT_EQ(m.subMeshCount(), 3);
    EXPECT_TRUE(m.GetTriangles(1).empty());
    EXPECT_EQ(m.triangles(), (std::vector<int32_t>{0, 1, 2, 2, 1, 0}));

    LogCapture log;
    EXPECT_TRUE(m.GetTriangles(3).empty());
    EXPECT_TRUE(m.GetTriangles(-1).empty());
    m.SetTriangles({0, 1, 2}, -1);
    // Two reads and one write out of range make three errors. The reads give an empty list and the
    // write adds no sub-mesh.
    EXPECT_EQ(log.Count(LogLevel::Error, "sub-mesh"), 3);
    EXPECT_EQ(m.subMeshCount(), 3);
}

TEST(Mesh, RecalculateNormalsFollowsWindingAndSkipsBadIndices) {
    Mesh m = Triangle();
    m.normals.clear();
    m.subMeshes[0].insert(m.subMeshes[0].end(), {0, 1, 7});  // ignored, Validate reports it
    m.RecalculateNormals();
    // Has to stop here on failure: with no normals the loop below would pass without checking
    // anything.
    ASSERT_EQ(m.normals.size(), 3u);
    for (auto n : m.normals) ExpectVecNear(n, {0, 0, -1});
}

// Built shapes must validate, carry UVs in 0..1 and, above all, be wound so their own normals agree with the
// winding; a flipped face shows up here before it shows up as an invisible face on screen.
struct ShapeCase {
    const char* label;
    std::function<std::shared_ptr<Mesh>()> make;
    int triangles;
    Vector3 extents;
    // Smallest allowed dot product between a stored normal and the one recalculated from the
    // faces; 1 means the same direction. The sphere gets a looser 0.95, since flat facets only
    // approximate its curve.
    float minNormalAgreement;
};

class BuiltShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BuiltShapes, ValidWoundOutwardWithUvs) {
    const ShapeCase& c = GetParam();
    auto m = c.make();
    EXPECT_EQ(m->Validate(), "");
    EXPECT_EQ(m->subMeshCount(), 1);
    EXPECT_EQ(static_cast<int>(m->GetTriangles(0).size()) / 3, c.triangles);
    ASSERT_EQ(m->uv.size(), m->vertices.size());
    for (Vector2 uv : m->uv) {
        EXPECT_GE(uv.x, 0.0f);
        EXPECT_LE(uv.x, 1.0f);
        EXPECT_GE(uv.y, 0.0f);
        EXPECT_LE(uv.y, 1.0f);
    }
    ExpectVecNear(m->bounds.center, {0, 0, 0});
    ExpectVecNear(m->bounds.extents, c.extents);

    const auto& idx = m->GetTriangles(0);
    for (size_t t = 0; t < idx.size(); t += 3) {
        Vector3 a = m->vertices[idx[t]], b = m->vertices[idx[t + 1]], cc = m->vertices[idx[t + 2]];
        Vector3 face = Vector3::Cross(b - a, cc - a);
        // Stops the test, because a face without area has no direction to compare in the next
        // check.
        ASSERT_GT(face.Magnitude(), 1e-7f) << "degenerate triangle " << t / 3;
        // Outward: the face normal agrees with the stored normal of its first corner.
        EXPECT_GT(Vector3::Dot(face.Normalized(), m->normals[idx[t]]), 0.0f) << "triangle " << t / 3;
    }
    // A copy, taken before the recalculation overwrites the array.
    auto stored = m->normals;
    m->RecalculateNormals();
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_GT(Vector3::Dot(stored[i], m->normals[i]), c.minNormalAgreement) << "vertex " << i;
}

// Extents are half sizes, so a 2 by 1 quad has 1 and 0.5. The plane's 2 x 3 cells make 12
// triangles. The sphere's 12 segments and 8 rows make 12 * 7 * 2 = 168, as the two rows at the
// poles have one triangle per segment instead of two.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BuiltShapes,
    ::testing::Values(ShapeCase{"Quad", [] { return Mesh::CreateQuad(2, 1); }, 2, {1, 0.5f, 0}, 0.999f},
                      ShapeCase{"Plane", [] { return Mesh::CreatePlane(4, 6, 2, 3); }, 12, {2, 0, 3}, 0.999f},
                      ShapeCase{"Cube", [] { return Mesh::CreateCube(2); }, 12, {1, 1, 1}, 0.999f},
                      ShapeCase{"Sphere", [] { return Mesh::CreateSphere(1, 12, 8); }, 12 * 7 * 2, {1, 1, 1},
                                0.95f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Mesh, QuadUvsReadUnmirroredFromTheFront) {
    // Seen from -Z with +X to the right, u must grow to the right and v upwards.
    auto q = Mesh::CreateQuad();
    // The default quad runs from -0.5 to 0.5, so adding 0.5 to a position must give its UV: the
    // left edge at x -0.5 has u 0.
    for (size_t i = 0; i < q->vertices.size(); ++i) {
        EXPECT_FLOAT_EQ(q->uv[i].x, q->vertices[i].x + 0.5f);
        EXPECT_FLOAT_EQ(q->uv[i].y, q->vertices[i].y + 0.5f);
    }
}

TEST(Bounds, ContainsAndDistance) {
    Bounds b = Bounds::FromMinMax({-1, 0, 0}, {1, 2, 4});
    ExpectVecNear(b.center, {0, 1, 2});
    ExpectVecNear(b.extents, {1, 1, 2});
    EXPECT_TRUE(b.Contains({1, 2, 4}));  // faces count as inside
    EXPECT_TRUE(b.Contains({0, 1, 2}));
    EXPECT_FALSE(b.Contains({1.001f, 1, 2}));
    EXPECT_FLOAT_EQ(b.SqrDistance({0, 1, 2}), 0.0f);
    // Two units beyond the x face and level with the box on the other axes, so 2 squared is 4.
    EXPECT_FLOAT_EQ(b.SqrDistance({3, 1, 2}), 4.0f);
    EXPECT_FLOAT_EQ(b.SqrDistance({2, -1, 5}), 3.0f);  // nearest corner (1, 0, 4)

    b.Encapsulate(Vector3{0, 5, 0});
    ExpectVecNear(b.max(), {1, 5, 4});
    // The constructor takes centre and extents, so this box starts at -4 - 1 = -5 in x and -1 in y
    // and z.
    b.Encapsulate(Bounds({-4, 0, 0}, {1, 1, 1}));
    ExpectVecNear(b.min(), {-5, -1, -1});
    // The grown box still ends at x 1. This one spans 1 to 2 and shares that face, while the next
    // begins at 2.1.
    EXPECT_TRUE(b.Intersects(Bounds({1.5f, 0, 0}, {0.5f, 0.5f, 0.5f})));  // touching
    EXPECT_FALSE(b.Intersects(Bounds({2.6f, 0, 0}, {0.5f, 0.5f, 0.5f})));
}

TEST(Bounds, IntersectRay) {
    Bounds b({0, 0, 0}, {1, 1, 1});
    struct Case {
        Vector3 origin, dir;
        bool hit;
        float distance;
    };
    // The diagonal ray meets the edge at (-1,-1,0), 4 along both axes, hence sqrt(32). The last
    // ray reaches x -1 only when z is already -5 + 12 = 7, well behind the box.
    const Case cases[] = {
        {{0, 0, -5}, {0, 0, 1}, true, 4.0f},   // head-on
        {{0, 0, 5}, {0, 0, 1}, false, 0},      // pointing away
        {{0, 0, 0}, {1, 0, 0}, true, 0.0f},    // starting inside
        {{0, 2, -5}, {0, 0, 1}, false, 0},     // parallel, above the box
        {{0, 1, -5}, {0, 0, 1}, true, 4.0f},   // grazing the top face
        {{-5, -5, 0}, Vector3{1, 1, 0}.Normalized(), true, std::sqrt(32.0f)},  // through the edge
        {{-5, 0, -5}, Vector3{1, 0, 3}.Normalized(), false, 0},
    };
    for (const Case& c : cases) {
        // Starts below any valid distance, so a hit that fails to write its distance is noticed.
        float d = -1;
        EXPECT_EQ(b.IntersectRay(Ray(c.origin, c.dir), &d), c.hit)
            << c.origin.x << "," << c.origin.y << "," << c.origin.z;
        if (c.hit) {
            EXPECT_NEAR(d, c.distance, 1e-4f);
        }
    }
}

TEST(Mesh, RecalculateBoundsAndClear) {
    Mesh m = Triangle();
    // Pulls the box out to x -3, y 7 and z 2 at once, while the triangle still sets the other
    // three sides.
    m.vertices.push_back({-3, 7, 2});
    m.RecalculateBounds();
    ExpectVecNear(m.bounds.min(), {-3, 0, 0});
    ExpectVecNear(m.bounds.max(), {1, 7, 2});
    m.Clear();
    EXPECT_EQ(m.vertexCount(), 0);
    EXPECT_EQ(m.subMeshCount(), 0);
    EXPECT_EQ(m.name, "tri");
    EXPECT_EQ(m.bounds, Bounds{});
}

}  // namespace
}  // namespace lip
