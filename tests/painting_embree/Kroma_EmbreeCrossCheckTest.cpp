// The triangle tree's first hits against Embree's on the same segments: an outside reference for the surface
// search, where the other tree tests only compare the tree with itself scanning every triangle.
#include <gtest/gtest.h>

#include <embree3/rtcore.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "painting/Kroma_Tree.h"
#include "platform/assets/Mesh.h"

using namespace lip;

namespace {

// A lumpy sphere of about 10,000 triangles with shared vertices, like a real paintable mesh.
std::shared_ptr<Mesh> LumpySphere() {
    auto m = Mesh::CreateSphere(1.0f, 72, 70);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> lump(-0.01f, 0.01f);
    for (Vector3& v : m->vertices) v += Vector3{lump(rng), lump(rng), lump(rng)};
    return m;
}

// One Embree device and scene over the mesh's first sub-mesh, released with the fixture.
class EmbreeScene {
public:
    explicit EmbreeScene(const Mesh& mesh) {
        device_ = rtcNewDevice("threads=1");
        scene_ = rtcNewScene(device_);
        RTCGeometry geom = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
        const std::vector<int32_t>& idx = mesh.subMeshes[0];
        // Embree may read 16 bytes per vertex; the buffer it allocates has the slack.
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                              3 * sizeof(float), mesh.vertices.size()));
        std::memcpy(v, mesh.vertices.data(), mesh.vertices.size() * sizeof(Vector3));
        auto* t = static_cast<uint32_t*>(rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                                 3 * sizeof(uint32_t), idx.size() / 3));
        std::memcpy(t, idx.data(), idx.size() / 3 * 3 * sizeof(uint32_t));
        rtcCommitGeometry(geom);
        rtcAttachGeometry(scene_, geom);
        rtcReleaseGeometry(geom);
        rtcCommitScene(scene_);
    }
    ~EmbreeScene() {
        rtcReleaseScene(scene_);
        rtcReleaseDevice(device_);
    }
    EmbreeScene(const EmbreeScene&) = delete;
    EmbreeScene& operator=(const EmbreeScene&) = delete;

    // First hit of a..b as the triangle's index in the mesh and the fraction of the segment.
    bool FirstHit(Vector3 a, Vector3 b, unsigned& prim, float& t) const {
        RTCIntersectContext ctx;
        rtcInitIntersectContext(&ctx);
        RTCRayHit rh{};
        const Vector3 d = b - a;
        rh.ray.org_x = a.x, rh.ray.org_y = a.y, rh.ray.org_z = a.z;
        rh.ray.dir_x = d.x, rh.ray.dir_y = d.y, rh.ray.dir_z = d.z;
        rh.ray.tnear = 0.0f;
        rh.ray.tfar = 1.0f;
        rh.ray.mask = 0xffffffffu;
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rh.hit.primID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene_, &ctx, &rh);
        prim = rh.hit.primID;
        t = rh.ray.tfar;
        return rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
    }

private:
    RTCDevice device_ = nullptr;
    RTCScene scene_ = nullptr;
};

}  // namespace

TEST(Kroma_TreeEmbree, RandomSegmentsFindTheSameFirstHits) {
    auto mesh = LumpySphere();
    const size_t triangleCount = mesh->subMeshes[0].size() / 3;
    ASSERT_GE(triangleCount, 9800u);
    Kroma_Tree tree;
    tree.SetMesh(mesh, 0);
    ASSERT_EQ(tree.triangles.size(), triangleCount);
    EmbreeScene embree(*mesh);

    std::mt19937 rng(77);
    std::uniform_real_distribution<float> box(-1.3f, 1.3f);
    int hits = 0, differ = 0;
    for (int q = 0; q < 10000; ++q) {
        const Vector3 a{box(rng), box(rng), box(rng)}, b{box(rng), box(rng), box(rng)};
        unsigned prim = 0;
        float t = 0;
        const bool theirs = embree.FirstHit(a, b, prim, t);
        const Kroma_Result* ours = tree.FindBetweenNearest(a, b);
        ASSERT_EQ(ours != nullptr, theirs) << "segment " << q;
        if (!theirs) continue;
        ++hits;
        // The tree reorders its triangles while building, so a triangle is known by its corners.
        const std::vector<int32_t>& idx = mesh->subMeshes[0];
        const Kroma_Triangle& tri = *ours->Triangle;
        const bool sameTriangle = tri.PointA == mesh->vertices[static_cast<size_t>(idx[prim * 3])] &&
                                  tri.PointB == mesh->vertices[static_cast<size_t>(idx[prim * 3 + 1])] &&
                                  tri.PointC == mesh->vertices[static_cast<size_t>(idx[prim * 3 + 2])];
        if (!sameTriangle || std::fabs(ours->Distance01 - t) > 1e-4f) {
            ++differ;
            ADD_FAILURE() << "segment " << q << ": triangle " << (sameTriangle ? "same" : "differs") << ", distance "
                          << ours->Distance01 << " against " << t;
        }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(hits, 5000);  // the segments do exercise the surface
}
