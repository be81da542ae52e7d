// Ray casts and collider shapes: masks, lengths, triggers, texture coordinates, scale and rotation, bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "support/Harness.h"

namespace lip {
namespace {

// Shared ground for the query tests. GoogleTest builds a new fixture for each TEST_F, so each test
// starts with its own harness and the objects of one test are not carried into the next.
class PhysicsQuery : public ::testing::Test {
protected:
    test::Harness h;

    // Adds a collider with the default size. The tests rely on that being a unit cube: a box at z
    // 5 has its near face at 4.5. The position is set before the collider is added, which matters
    // for static colliders.
    GameObject* Box(const std::string& name, Vector3 pos, int layer = 0, bool trigger = false) {
        GameObject* go = h.Create(name);
        go->transform()->SetPosition(pos);
        go->SetLayer(layer);
        go->AddComponent<BoxCollider>()->SetIsTrigger(trigger);
        return go;
    }
    // Turns a query into a name so that a table can state its expectation as text. A miss gives
    // "none", and hit is read only after a successful cast, so no object in these tests may be
    // called "none".
    std::string FirstHit(Vector3 origin, Vector3 dir, float maxDistance, int mask,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
        RaycastHit hit;
        if (!Physics::Raycast(origin, dir, hit, maxDistance, mask, q)) return "none";
        return hit.gameObject()->name;
    }
};

TEST_F(PhysicsQuery, RaysHonourMasksLengthAndTriggers) {
    Box("Near", {0, 0, 5}, 0);
    Box("Far", {0, 0, 10}, 8);
    Box("Hidden", {0, 0, 3}, Physics::IgnoreRaycastLayer);
    Box("Zone", {0, 0, 2}, 0, true);
    const int layer0 = 1 << 0, layer8 = 1 << 8;
    using Q = QueryTriggerInteraction;
    struct Case {
        // Measured from z 0, although the ray starts at z -20; the loop adds the 20 units of
        // run-up.
        float maxDistance;
        int mask;
        Q triggers;
        const char* expected;
    } cases[] = {
        {100, Physics::AllLayers, Q::UseGlobal, "Zone"},
        {100, Physics::AllLayers, Q::Ignore, "Hidden"},
        {100, Physics::DefaultRaycastLayers, Q::Ignore, "Near"},
        {100, layer8, Q::UseGlobal, "Far"},
        {100, layer0 | layer8, Q::Ignore, "Near"},
        {4.4f, layer0, Q::Ignore, "none"},   // Near's face is at 4.5
        {4.6f, layer0, Q::Ignore, "Near"},
        {100, 0, Q::Collide, "none"},
        {Physics::Infinity, layer8, Q::Ignore, "Far"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxDistance) + " mask " + std::to_string(c.mask));
        // With the run-up, Near's face is 24.5 units away: a limit of 4.4 becomes 24.4 and stops
        // short, while 4.6 becomes 24.6 and reaches it. Infinity plus 20 is still infinity.
        EXPECT_EQ(FirstHit({0, 0, -20}, {0, 0, 1}, c.maxDistance + 20, c.mask, c.triggers), c.expected);
    }
    // UseGlobal, the default of FirstHit, now has to skip Zone, while an explicit Collide still
    // has to win over the global switch.
    Physics::queriesHitTriggers = false;
    EXPECT_EQ(FirstHit({0, 0, -20}, {0, 0, 1}, 100, Physics::AllLayers), "Hidden");
    EXPECT_EQ(FirstHit({0, 0, -20}, {0, 0, 1}, 100, Physics::AllLayers, Q::Collide), "Zone");
    // The switch is static and is put back by hand. The checks above are EXPECTs, which do not
    // leave the function on failure, so this line is reached even then.
    Physics::queriesHitTriggers = true;
}

TEST_F(PhysicsQuery, HitReportsPointNormalDistanceAndAllHitsComeNearestFirst) {
    Box("Near", {0, 0, 5});
    Box("Far", {0, 0, 10});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.25f, 0.1f, 0}, {0, 0, 2}, hit));  // the direction need not be unit length
    // Distance is in world units, not in multiples of the direction: with a direction of length 2
    // the answer is still 4.5, not 2.25.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.x, 0.25f, 1e-5f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-5f);
    // A box has no triangles, so the index must read -1 and not 0, which would be a valid triangle
    // of a mesh.
    EXPECT_EQ(hit.triangleIndex, -1);

    auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].gameObject()->name, "Near");
    EXPECT_EQ(all[1].gameObject()->name, "Far");
    EXPECT_NEAR(all[1].distance, 9.5f, 1e-4f);
    // A length of 7 lies between the two near faces at 4.5 and 9.5, so just one box is left.
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 7).size(), 1u);
}

// Covers a zero direction, a NaN component, and a negative or NaN length. Each has to report a
// plain miss.
TEST_F(PhysicsQuery, BadRaysHitNothing) {
    Box("Box", {0, 0, 5});
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, NAN, 1}, hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, -1));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, NAN));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, hit)) << "pointing away";
    // The control: the same box is hit by a good ray, so the misses above come from the rays and
    // not from a scene without a target.
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
}

// No Step is called anywhere here. Moving, deactivating, reactivating and destroying must each
// show in the very next query.
TEST_F(PhysicsQuery, RaysSeeMovesAndLeaveDeactivatedOrDestroyedObjectsAlone) {
    GameObject* box = Box("Box", {0, 0, 5});
    box->transform()->SetPosition({0, 0, 8});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f) << "moved since the last step";
    box->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    box->SetActive(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    Destroy(box);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit)) << "marked for destruction is gone already";
}

// A 2 x 2 quad facing -Z at the origin: uv runs 0..1 across it, uv2 is its mirror.
std::shared_ptr<Mesh> TwoUvQuad() {
    auto quad = Mesh::CreateQuad(2, 2);
    // One uv2 entry is added per uv entry, in the same order, because both are looked up by vertex
    // index. The mirror makes the two sets differ, so a hit that mixed them up would fail except
    // at the middle of the quad.
    for (const Vector2& uv : quad->uv) quad->uv2.push_back({1 - uv.x, 1 - uv.y});
    return quad;
}

// Casts straight at known points of the quad and checks the hit in two steps: the weights must
// rebuild the point from the corners of the reported triangle, and the coordinates must match the
// quad's linear mapping.
TEST_F(PhysicsQuery, MeshHitGivesTheTextureCoordinateOfItsBarycentricWeights) {
    GameObject* go = h.Create("Canvas");
    auto quad = TwoUvQuad();
    auto* mc = go->AddComponent<MeshCollider>();
    mc->SetMesh(quad);
    ASSERT_EQ(mc->triangleCount(), 2);
    // A flat list with three entries per triangle, so triangle n has its corners at 3n, 3n + 1 and
    // 3n + 2.
    const std::vector<int32_t> idx = quad->triangles();
    // All lie within the quad's range of -1 to 1. The first is on the diagonal where the two
    // triangles meet, so either index is a correct answer; the checks therefore go through the
    // reported index and do not expect a particular one.
    const Vector2 points[] = {{0, 0}, {0.5f, -0.5f}, {-0.9f, 0.8f}, {0.3f, 0.7f}, {-0.2f, -0.95f}};
    for (Vector2 p : points) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({p.x, p.y, -5}, {0, 0, 1}, hit));
        EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
        // Must stay an ASSERT: the index is used below to read idx, and -1 or 2 would read outside
        // it.
        ASSERT_GE(hit.triangleIndex, 0);
        ASSERT_LT(hit.triangleIndex, 2);
        const Vector3 w = hit.barycentricCoordinate;
        EXPECT_NEAR(w.x + w.y + w.z, 1.0f, 1e-5f);
        const int t = hit.triangleIndex * 3;
        // The weights rebuild the hit point from the triangle's corners...
        Vector3 rebuilt = quad->vertices[idx[t]] * w.x + quad->vertices[idx[t + 1]] * w.y + quad->vertices[idx[t + 2]] * w.z;
        EXPECT_NEAR(rebuilt.x, p.x, 1e-4f);
        EXPECT_NEAR(rebuilt.y, p.y, 1e-4f);
        // ...and the same weights blend the corners' coordinates, which here is the plain mapping of the quad.
        EXPECT_NEAR(hit.textureCoord.x, (p.x + 1) / 2, 1e-4f);
        // For example, the point (0.5, -0.5) gives uv (0.75, 0.25) and, through the mirror, uv2
        // (0.25, 0.75).
        EXPECT_NEAR(hit.textureCoord.y, (p.y + 1) / 2, 1e-4f);
        EXPECT_NEAR(hit.textureCoord2.x, 1 - (p.x + 1) / 2, 1e-4f);
        EXPECT_NEAR(hit.textureCoord2.y, 1 - (p.y + 1) / 2, 1e-4f);
    }
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({1.1f, 0, -5}, {0, 0, 1}, hit)) << "beside the quad";
    ASSERT_TRUE(Physics::Raycast({0.5f, 0.5f, 5}, {0, 0, -1}, hit)) << "from behind";
    // The quad is hit from both sides, and the normal turns towards the ray: +1 here against -1
    // from the front. The texture coordinate stays that of the point, (0.5 + 1) / 2 = 0.75.
    EXPECT_NEAR(hit.normal.z, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
}

// Texture coordinates belong to the mesh's local space, so neither the inherited scale nor the
// rotation may change them. The local point (0.5, 0.25) must still read ((0.5 + 1) / 2, (0.25 + 1)
// / 2) = (0.75, 0.625).
TEST_F(PhysicsQuery, ScaledAndRotatedMeshKeepsItsTextureCoordinates) {
    GameObject* parent = h.Create("Parent");
    parent->transform()->SetLocalScale({2, 2, 2});
    GameObject* go = h.Create("Canvas", parent);
    go->transform()->SetLocalScale({3, 1, 1});  // world 6 x 2 x 2
    go->transform()->SetEulerAngles({0, 90, 0});  // now in the ZY plane, facing -X
    go->AddComponent<MeshCollider>()->SetMesh(TwoUvQuad());
    // The quad's local x now runs along world -Z or +Z; find which from the transform itself.
    const Vector3 local{0.5f, 0.25f, 0};
    const Vector3 world = go->transform()->TransformPoint(local);
    // The checks need a unit vector here: the ray starts facing * 10 away and must report 10, and
    // the dot product with the normal must be 1. TransformDirection therefore has to leave out the
    // scale.
    const Vector3 facing = go->transform()->TransformDirection({0, 0, -1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(world + facing * 10, -facing, hit));
    EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
    EXPECT_NEAR((hit.point - world).Magnitude(), 0.0f, 1e-3f);
    EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, 0.625f, 1e-4f);
    EXPECT_NEAR(Vector3::Dot(hit.normal, facing), 1.0f, 1e-4f);
    // 12 units wide: a ray 5.9 units from the centre along the quad's width still hits, one at 6.1 misses.
    const Vector3 across = go->transform()->TransformDirection({1, 0, 0});
    // The quad is 2 wide and the world scale along its width is 2 * 3 = 6, so its edge lies 6
    // units from the centre.
    EXPECT_TRUE(Physics::Raycast(go->transform()->position() + across * 5.9f + facing * 5, -facing, hit));
    EXPECT_FALSE(Physics::Raycast(go->transform()->position() + across * 6.1f + facing * 5, -facing, hit));
}

// Each case builds one shape, casts one ray and compares the distance with a value worked out by
// hand. The shapes are changed after the collider is added, so the tests also cover a collider
// following later changes.
TEST(PhysicsShapes, PrimitivesFollowScaleRotationAndCentre) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> make;
        Vector3 origin, direction;
        float expectedDistance;  // < 0: expect a miss
    };
    const std::vector<Case> cases = {
        {"box scaled along x, turned to lie along z",
         [](GameObject* go) {
             // The unit box becomes 4 long and is turned onto z, so it reaches from -2 to 2. A ray
             // from -10 meets it after 8 units; without the turn it would be 9.5.
             go->AddComponent<BoxCollider>();
             go->transform()->SetLocalScale({4, 1, 1});
             go->transform()->SetEulerAngles({0, 90, 0});
         },
         {0, 0, -10}, {0, 0, 1}, 8.0f},
        {"box centre is scaled with the object",
         [](GameObject* go) {
             // Locally the box spans z 0 to 2, and the scale of 2 stretches both centre and size.
             // If the centre were not scaled, the box would span -1 to 3 and the distance would be
             // 9.
             auto* b = go->AddComponent<BoxCollider>();
             b->SetCenter({0, 0, 1});
             b->SetSize({1, 1, 2});
             go->transform()->SetLocalScale({1, 1, 2});
         },
         {0, 0, -10}, {0, 0, 1}, 10.0f},  // spans z 0..4
        {"sphere takes the largest scale axis",
         [](GameObject* go) {
             // Radius 1 times the largest axis, 3, gives a sphere of radius 3 even along x, where
             // the scale is 1: 10 - 3 = 7.
             go->AddComponent<SphereCollider>()->SetRadius(1);
             go->transform()->SetLocalScale({1, 3, 1});
         },
         {-10, 0, 0}, {1, 0, 0}, 7.0f},
        {"sphere centre",
         [](GameObject* go) { go->AddComponent<SphereCollider>()->SetCenter({0, 5, 0}); },
         {-10, 0, 0}, {1, 0, 0}, -1.0f},
        {"capsule along y: side",
         [](GameObject* go) {
             // The height of 4 includes the round caps, so the straight part ends at y 1.5. The
             // ray passes at just that height, where the full radius still applies: 10 - 0.5 =
             // 9.5.
             auto* c = go->AddComponent<CapsuleCollider>();
             c->SetRadius(0.5f);
             c->SetHeight(4);
         },
         {-10, 1.5f, 0}, {1, 0, 0}, 9.5f},
        {"capsule along y: top",
         [](GameObject* go) {
             // The top is at half the height, y 2, so 10 - 2 = 8. Were the caps added on top of
             // the height, the result would be 7.5.
             auto* c = go->AddComponent<CapsuleCollider>();
             c->SetRadius(0.5f);
             c->SetHeight(4);
         },
         {0, 10, 0}, {0, -1, 0}, 8.0f},
        {"capsule along x, scaled along its axis",
         [](GameObject* go) {
             // Direction 0 lays the capsule along x. Its height grows from 2 to 6 with the scale,
             // the end lies at x -3, and 10 - 3 = 7.
             auto* c = go->AddComponent<CapsuleCollider>();
             c->SetDirection(0);
             c->SetHeight(2);
             go->transform()->SetLocalScale({3, 1, 1});
         },
         {-10, 0, 0}, {1, 0, 0}, 7.0f},
        {"rotated capsule",
         [](GameObject* go) {
             auto* c = go->AddComponent<CapsuleCollider>();
             c->SetHeight(4);
             go->transform()->SetEulerAngles({90, 0, 0});  // y axis turned onto z
         },
         {0, 0, -10}, {0, 0, 1}, 8.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case and gone at the end of the iteration, so the shape of one case
        // does not stand in the way of the next ray.
        test::Harness bench;
        GameObject* go = bench.Create("Shape");
        c.make(go);
        RaycastHit hit;
        const bool got = Physics::Raycast(c.origin, c.direction, hit);
        if (c.expectedDistance < 0) {
            EXPECT_FALSE(got);
            // A miss leaves no distance to compare, so the case ends here.
            continue;
        }
        ASSERT_TRUE(got);
        EXPECT_NEAR(hit.distance, c.expectedDistance, 2e-3f);
    }
}

// The near face of one box moves as its size and then its scale change. With size z 3 it is at
// -1.5, giving 8.5; a scale of 2 on top makes 6 units, a face at -3 and 7.
TEST_F(PhysicsQuery, ShapeChangesAndScalingTakeEffect) {
    GameObject* go = Box("Box", {0, 0, 0});
    auto* box = go->GetComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    box->SetSize({1, 1, 3});
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-4f);
    go->transform()->SetLocalScale({1, 1, 2});
    h.Step();
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 7.0f, 1e-4f);
    EXPECT_NEAR(box->bounds().size().z, 6.0f, 0.1f);
    // Scaled to nothing it leaves the world quietly, and comes back when it grows again.
    go->transform()->SetLocalScale({0, 0, 0});
    EXPECT_FALSE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
    go->transform()->SetLocalScale({1, 1, 1});
    EXPECT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
    // A scale of zero is an ordinary state and must stay silent, unlike a zero size set on the
    // collider itself, which has to warn.
    EXPECT_FALSE(h.log().Contains(LogLevel::Warning, "Box"));
}

TEST_F(PhysicsQuery, StaticCollidersReadTheirTransformWhenTheyEnter) {
    GameObject* go = Box("Wall", {0, 0, 5});
    go->GetComponent<BoxCollider>()->SetIsStatic(true);
    // The collider is already in the world as static, so it keeps the place it entered with, z 5,
    // even after a Step.
    go->transform()->SetPosition({0, 0, 8});
    h.Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f) << "a static collider is not refitted";
    // Leaving and entering again is what makes the collider read its transform anew; the face then
    // lies at 8 - 0.5 = 7.5.
    go->SetActive(false);
    go->SetActive(true);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
}

TEST_F(PhysicsQuery, ColliderRaycastTestsOnlyThatCollider) {
    GameObject* near = Box("Near", {0, 0, 5}, Physics::IgnoreRaycastLayer);
    Box("Far", {0, 0, 10});
    RaycastHit hit;
    // The direct cast takes no layer mask, so it hits Near although its layer is left out of the
    // default raycast layers.
    ASSERT_TRUE(near->GetComponent<Collider>()->Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 100));
    EXPECT_EQ(hit.gameObject(), near);
    // Length still counts: the face is at 4.5, beyond 4. Far plays no part in either cast.
    EXPECT_FALSE(near->GetComponent<Collider>()->Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 4));
}

TEST_F(PhysicsQuery, PointerRayGoesThroughThePointer) {
    GameObject* camObj = h.Create("Camera");
    auto* cam = camObj->AddComponent<Camera>();
    Box("Target", {0, 0, 10});
    // Half the pixel size in each direction is the middle of the view, so the ray runs along the
    // camera's axis to the box straight ahead.
    h.input().PointerDown(cam->pixelWidth() / 2.0f, cam->pixelHeight() / 2.0f);
    h.Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::RaycastFromPointer(*cam, hit, 100));
    EXPECT_EQ(hit.gameObject()->name, "Target");
    h.input().PointerMove(0, 0);
    h.Step();
    EXPECT_FALSE(Physics::RaycastFromPointer(*cam, hit, 100)) << "the corner ray passes the box";
}

// One way to break a collider. make puts it on the given object, and warning is a piece of text
// that the log must then contain.
struct BadShape {
    const char* name;
    std::function<void(GameObject*)> make;
    const char* warning;
};

TEST(PhysicsBadInput, BrokenShapesAreRefusedWithAWarningNamingTheObject) {
    auto nanMesh = Mesh::CreateQuad();
    nanMesh->vertices[2].y = NAN;
    auto badIndex = Mesh::CreateQuad();
    // Entry 4 belongs to the second triangle, so checking the first triangle alone would not find
    // it.
    badIndex->subMeshes[0][4] = 99;
    const std::vector<BadShape> cases = {
        {"zero-size box", [](GameObject* go) { go->AddComponent<BoxCollider>()->SetSize({1, 0, 1}); }, "zero axis"},
        {"NaN box", [](GameObject* go) { go->AddComponent<BoxCollider>()->SetSize({1, NAN, 1}); }, "not finite"},
        {"zero sphere", [](GameObject* go) { go->AddComponent<SphereCollider>()->SetRadius(0); }, "radius 0"},
        {"negative capsule", [](GameObject* go) { go->AddComponent<CapsuleCollider>()->SetRadius(-1); },
         "do not make a capsule"},
        {"mesh without triangles",
         [](GameObject* go) { go->AddComponent<MeshCollider>()->SetMesh(std::make_shared<Mesh>("Empty")); },
         "mesh \"Empty\" has no triangles"},
        {"mesh with a NaN vertex", [&](GameObject* go) { go->AddComponent<MeshCollider>()->SetMesh(nanMesh); },
         "vertex 2 is not finite"},
        {"mesh with a bad index", [&](GameObject* go) { go->AddComponent<MeshCollider>()->SetMesh(badIndex); },
         "is broken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::Harness h;
        // The parent is there so that the warning has to give the whole path, Level/Broken, and
        // not just the object's own name.
        GameObject* root = h.Create("Level");
        GameObject* go = h.Create("Broken", root);
        c.make(go);
        h.Step(3);
        // Exactly one warning over three steps: a refused shape is not reported again each frame.
        // It also means that adding a MeshCollider before its mesh is set must not warn by itself.
        EXPECT_EQ(h.log().Count(LogLevel::Warning, "\"Level/Broken\""), 1) << "once, naming the object";
        EXPECT_TRUE(h.log().Contains(LogLevel::Warning, c.warning));
        EXPECT_FALSE(go->GetComponent<Collider>()->inWorld());
        RaycastHit hit;
        EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
        // The game goes on: a good collider next to it works.
        GameObject* good = h.Create("Good");
        good->transform()->SetPosition({0, 0, 2});
        good->AddComponent<SphereCollider>();
        // Same ray as the one that missed above, so the hit can only come from the good sphere.
        EXPECT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
        h.Step();
    }
}

// Refusal is not final: a valid size puts the collider into the world at once, without a Step or a
// new component.
TEST(PhysicsBadInput, AFixedShapeEntersTheWorld) {
    test::Harness h;
    GameObject* go = h.Create("Box");
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize({0, 1, 1});
    EXPECT_FALSE(box->inWorld());
    box->SetSize({1, 1, 1});
    EXPECT_TRUE(box->inWorld());
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->SetDirection(3);
    // A direction outside the axes is not stored. The capsule reads back 1, the y axis, which is
    // also how it lies when no direction is set.
    EXPECT_EQ(capsule->direction(), 1);
    EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "direction 3"));
}

}  // namespace
}  // namespace lip
