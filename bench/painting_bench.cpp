// Painting hot paths side by side in one run, with ratios at the end (a ratio holds on a noisy machine where a
// time does not):
//   stamps  - our brush against pixman compositing the same footprint (OVER for AlphaBlend, solid source, a
//             64 x 64 mask that the stamp's transform scales and turns where ours does) and against a vectorised
//             read-modify-write loop over the same rectangle, the memory floor. Our Replace blends like
//             AlphaBlend while pixman's SRC overwrites, so Replace is timed against the floor only;
//   tree    - first hit of a segment against Embree's rtcIntersect1 and a brute-force scan; the build against
//             Embree's scene commit; nearest point against rtcPointQuery running our closest-point code.
// Embree runs on one thread. Before timing, the tree's first hits are checked against Embree's.
// Our searches count heap allocations per call: steady searching should make none.
// Shaped stamps: the same stamps through a 64 x 64 round mask, with the cost relative to the solid stamp. Solid
// paint runs eight pixels a block (AVX2); the shaped stamp runs at the widest width the processor has (sixteen with
// AVX-512), so the table also gives it forced to eight, the same instruction set on both sides. The flat canvas is
// not put back between stamps (only the noise is), so from the second pass on each stamp paints over its own last
// result: flat still for the solid stamp, but under the shaped one the mask's soft rim has left a gradient there.
// An upright shaped stamp reuses the last stamp's filtered mask rows only where its columns come out bit for bit the
// same: the 64 x 64 stamps here do, at every place; the 96 x 80 ones land a rounding apart from place to place, as
// most sizes do, so they filter afresh each stamp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <emmintrin.h>

#include "painting/Kroma_Brush.h"
#include "painting/Kroma_Helper.h"
#include "painting/Kroma_Painter.h"
#include "painting/Kroma_SolidRun.h"
#include "painting/Kroma_Tree.h"
#include "painting/Kroma_TriangleMath.h"
#include "platform/assets/Mesh.h"
#include "platform/assets/Texture2D.h"
#include "platform/core/Log.h"

#ifdef KROMA_BENCH_PIXMAN
#include <pixman.h>
#endif
#ifdef KROMA_BENCH_EMBREE
#include <embree3/rtcore.h>
#endif

// ---- allocation counting (this program only) ----
static std::atomic<long long> gAllocations{0};
// Out of line, so the compiler does not pair an inlined free() with its built-in idea of new.
[[gnu::noinline]] void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace lip;

namespace {

// ================================= stamps =================================

constexpr int CanvasSize = 1024;

enum class Placement { Identity, Scaled, Rotated };

struct StampSetup {
    std::shared_ptr<Texture2D> canvas;
    std::vector<uint8_t> pristine;
    std::vector<Kroma_Matrix> matrices;
    std::vector<Kroma_Rect> rects;
};

// 64 x 64 brush footprints over a grid of places on a 1024 x 1024 RGBA32 canvas.
StampSetup MakeStamps(Placement placement, bool noise) {
    StampSetup s;
    s.canvas = std::make_shared<Texture2D>(CanvasSize, CanvasSize, TextureFormat::RGBA32);
    std::vector<uint8_t> bytes(TextureDataSize(CanvasSize, CanvasSize, TextureFormat::RGBA32));
    std::mt19937 rng(42);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = noise ? uint8_t(rng()) : uint8_t(i % 4 == 3 ? 255 : 200);
    s.canvas->LoadRawTextureData(bytes);
    s.pristine = bytes;
    Vector2 size = placement == Placement::Scaled ? Vector2{96, 80} : Vector2{64, 64};
    float angle = placement == Placement::Rotated ? 0.6f : 0.0f;
    Kroma_Brush::canvasW = CanvasSize;
    Kroma_Brush::canvasH = CanvasSize;
    Kroma_Brush probe;
    for (int gy = 0; gy < 12; ++gy)
        for (int gx = 0; gx < 12; ++gx) {
            Kroma_Matrix m = Kroma_Helper::CreateMatrix({64.0f + gx * 80.0f, 64.0f + gy * 80.0f}, size, angle);
            Kroma_Brush::matrix = m;
            Kroma_Rect r;
            probe.CalculateRect(r);
            s.matrices.push_back(m);
            s.rects.push_back(r);
        }
    return s;
}

void Restore(StampSetup& s, const Kroma_Rect& r) {
    uint8_t* dst = const_cast<uint8_t*>(s.canvas->GetRawTextureData().data());
    for (int y = r.YMin; y < r.YMax; ++y) {
        size_t off = (size_t(y) * CanvasSize + size_t(r.XMin)) * 4;
        std::memcpy(dst + off, s.pristine.data() + off, size_t(r.Width()) * 4);
    }
}

int64_t Area(const Kroma_Rect& r) { return int64_t(r.Width()) * r.Height(); }

// Times each stamp alone with the wall clock and puts the noise back untimed. PauseTiming would cost a system
// call or two per stamp, as long as the stamp itself, and blur the comparison.
template <class Op>
void TimeStamps(benchmark::State& state, StampSetup& s, bool noise, Op op) {
    size_t i = 0;
    int64_t pixels = 0;
    for (auto _ : state) {
        const size_t k = i++ % s.rects.size();
        const auto start = std::chrono::steady_clock::now();
        op(k);
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        pixels += Area(s.rects[k]);
        if (noise) Restore(s, s.rects[k]);
    }
    state.SetItemsProcessed(pixels);
}

// args: placement, mode (0 AlphaBlend, 1 Replace), noise canvas
void BM_Stamp_Kroma(benchmark::State& state) {
    const Placement placement = static_cast<Placement>(state.range(0));
    const bool replace = state.range(1) == 1, noise = state.range(2) == 1;
    StampSetup s = MakeStamps(placement, noise);
    Kroma_Brush brush;
    brush.Blend = replace ? Kroma_BlendMode::Replace : Kroma_BlendMode::AlphaBlend;
    brush.Color = {0.9f, 0.1f, 0.3f, 0.6f};
    brush.Opacity = 0.8f;
    TimeStamps(state, s, noise, [&](size_t k) { brush.Paint(s.canvas.get(), s.matrices[k]); });
}

// A 64 x 64 soft round mask, the usual shaped brush: opaque in the middle, fading to nothing at the rim.
std::shared_ptr<Texture2D> RoundMask() {
    auto mask = std::make_shared<Texture2D>(64, 64, TextureFormat::Alpha8);
    std::vector<uint8_t> bytes(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float dx = (x + 0.5f - 32) / 32, dy = (y + 0.5f - 32) / 32;
            const float d = std::sqrt(dx * dx + dy * dy);
            bytes[size_t(y) * 64 + x] = uint8_t(255.0f * std::clamp((1.0f - d) * 3.0f, 0.0f, 1.0f));
        }
    mask->LoadRawTextureData(bytes);
    mask->wrapMode = TextureWrapMode::Clamp;
    return mask;
}

// The same stamps as BM_Stamp_Kroma through the round mask.
void ShapedStamps(benchmark::State& state) {
    const Placement placement = static_cast<Placement>(state.range(0));
    const bool replace = state.range(1) == 1, noise = state.range(2) == 1;
    StampSetup s = MakeStamps(placement, noise);
    Kroma_Brush brush;
    brush.Blend = replace ? Kroma_BlendMode::Replace : Kroma_BlendMode::AlphaBlend;
    brush.Color = {0.9f, 0.1f, 0.3f, 0.6f};
    brush.Opacity = 0.8f;
    brush.Shape = RoundMask();
    TimeStamps(state, s, noise, [&](size_t k) { brush.Paint(s.canvas.get(), s.matrices[k]); });
}

void BM_Stamp_KromaShaped(benchmark::State& state) {
    state.counters["lanes"] = kroma_walk::WideSolidAvailable() ? kroma_walk::ShapedLanes() : 1;
    ShapedStamps(state);
}

// Forced to eight pixels a block, the solid stamp's width.
void BM_Stamp_KromaShapedLanes8(benchmark::State& state) {
    kroma_walk::ForceShapedLanes(8);
    ShapedStamps(state);
    kroma_walk::ForceShapedLanes(0);
}

// The per-pixel shaped walk, which machines without the wide forms still take: the cost before the eight-pixel
// shaped form.
void BM_Stamp_KromaShapedPerPixel(benchmark::State& state) {
    kroma_walk::SetWideSolidEnabled(false);
    ShapedStamps(state);
    kroma_walk::SetWideSolidEnabled(true);
}

void BM_Stamp_Floor(benchmark::State& state) {
    const Placement placement = static_cast<Placement>(state.range(0));
    const bool noise = state.range(2) == 1;
    StampSetup s = MakeStamps(placement, noise);
    uint32_t* px = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(s.canvas->GetRawTextureData().data()));
    // Four pixels a step with SSE2 (every x86-64 has it), so the floor is what memory allows, not a scalar loop.
    const __m128i keepAlpha = _mm_set1_epi32(int(0xff000000u)), rgb = _mm_set1_epi32(0x00ffffff),
                  one = _mm_set1_epi32(0x00010101);
    TimeStamps(state, s, noise, [&](size_t k) {
        const Kroma_Rect& r = s.rects[k];
        for (int y = r.YMin; y < r.YMax; ++y) {
            uint32_t* row = px + size_t(y) * CanvasSize;
            int x = r.XMin;
            for (; x + 4 <= r.XMax; x += 4) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
                __m128i out = _mm_or_si128(_mm_and_si128(v, keepAlpha), _mm_and_si128(_mm_add_epi32(v, one), rgb));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), out);
            }
            for (; x < r.XMax; ++x) row[x] = (row[x] & 0xff000000u) | ((row[x] + 0x00010101u) & 0x00ffffffu);
        }
    });
}

#ifdef KROMA_BENCH_PIXMAN
void BM_Stamp_Pixman(benchmark::State& state) {
    const Placement placement = static_cast<Placement>(state.range(0));
    const bool noise = state.range(2) == 1;
    StampSetup s = MakeStamps(placement, noise);
    uint32_t* bits = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(s.canvas->GetRawTextureData().data()));
    // Bytes r, g, b, a in memory are a8b8g8r8 on a little-endian machine.
    pixman_image_t* dest = pixman_image_create_bits(PIXMAN_a8b8g8r8, CanvasSize, CanvasSize, bits, CanvasSize * 4);
    pixman_color_t color{uint16_t(0.9 * 0.48 * 65535), uint16_t(0.1 * 0.48 * 65535), uint16_t(0.3 * 0.48 * 65535),
                         uint16_t(0.48 * 65535)};  // premultiplied
    pixman_image_t* solid = pixman_image_create_solid_fill(&color);
    // The brush's footprint is a 64 x 64 mask; the scaled placement stretches it to 96 x 80 through the transform,
    // as ours stretches the unit square, so both do the scaling work.
    const int mw = 64, mh = 64;
    std::vector<uint32_t> maskBits(size_t(mw) * mh / 4 + 1, 0xffffffffu);
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, mw, mh, maskBits.data(), mw);
    pixman_image_set_repeat(mask, PIXMAN_REPEAT_NONE);
    pixman_image_set_filter(mask, PIXMAN_FILTER_NEAREST, nullptr, 0);
    const pixman_op_t op = PIXMAN_OP_OVER;
    TimeStamps(state, s, noise, [&](size_t k) {
        const Kroma_Rect& r = s.rects[k];
        if (placement == Placement::Identity) {
            pixman_image_set_transform(mask, nullptr);
            pixman_image_composite32(op, solid, mask, dest, 0, 0, 0, 0, r.XMin, r.YMin, r.Width(), r.Height());
        } else {
            // Destination pixel -> mask texel: the stamp's inverse, scaled up to the mask's size.
            const Kroma_Matrix inv = s.matrices[k].Inverse();
            pixman_transform_t t;
            pixman_transform_init_identity(&t);
            const double m[2][3] = {{inv.m00 * mw, inv.m01 * mw, inv.m02 * mw}, {inv.m10 * mh, inv.m11 * mh, inv.m12 * mh}};
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 3; ++col) t.matrix[row][col] = pixman_double_to_fixed(m[row][col]);
            pixman_image_set_transform(mask, &t);
            pixman_image_composite32(op, solid, mask, dest, 0, 0, r.XMin, r.YMin, r.XMin, r.YMin, r.Width(), r.Height());
        }
    });
    pixman_image_unref(mask);
    pixman_image_unref(solid);
    pixman_image_unref(dest);
}
#endif

void StampArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"place", "replace", "noise"});
    for (int noise = 0; noise < 2; ++noise)
        for (int mode = 0; mode < 2; ++mode)
            for (int place = 0; place < 3; ++place) b->Args({place, mode, noise});
}

// pixman only where its arithmetic is ours: AlphaBlend against OVER.
void PixmanArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"place", "replace", "noise"});
    for (int noise = 0; noise < 2; ++noise)
        for (int place = 0; place < 3; ++place) b->Args({place, 0, noise});
}

BENCHMARK(BM_Stamp_Kroma)->Apply(StampArgs)->UseManualTime();
BENCHMARK(BM_Stamp_KromaShaped)->Apply(StampArgs)->UseManualTime();
BENCHMARK(BM_Stamp_KromaShapedLanes8)->Apply(StampArgs)->UseManualTime();
BENCHMARK(BM_Stamp_KromaShapedPerPixel)->Apply(StampArgs)->UseManualTime();
#ifdef KROMA_BENCH_PIXMAN
BENCHMARK(BM_Stamp_Pixman)->Apply(PixmanArgs)->UseManualTime();
#endif
BENCHMARK(BM_Stamp_Floor)->Apply(StampArgs)->UseManualTime();

// ================================= tree =================================

struct Segment {
    Vector3 a, b;
};

// A lumpy sphere: a closed surface with shared vertices, like a real paintable mesh.
std::shared_ptr<Mesh> MakeSphere(int triangles) {
    const int seg = int(std::sqrt(triangles / 2.0));
    auto m = Mesh::CreateSphere(1.0f, seg, seg);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> lump(-0.01f, 0.01f);
    for (Vector3& v : m->vertices) v += Vector3{lump(rng), lump(rng), lump(rng)};
    return m;
}

const std::shared_ptr<Mesh>& SphereOf(int triangles) {
    static std::map<int, std::shared_ptr<Mesh>> cache;
    auto& m = cache[triangles];
    if (!m) m = MakeSphere(triangles);
    return m;
}

// Random: both ends anywhere in a box around the sphere. Coherent: a raster sweep towards the surface, as a
// stroke moves across it.
std::vector<Segment> MakeSegments(bool coherent, int count, unsigned seed) {
    std::vector<Segment> out;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> box(-1.3f, 1.3f);
    const int side = int(std::sqrt(double(count)));
    for (int i = 0; i < count; ++i) {
        if (coherent) {
            float x = -0.9f + 1.8f * float(i % side) / float(side), y = -0.9f + 1.8f * float(i / side % side) / float(side);
            out.push_back({{x, y, -2.0f}, {x, y, 0.2f}});
        } else {
            out.push_back({{box(rng), box(rng), box(rng)}, {box(rng), box(rng), box(rng)}});
        }
    }
    return out;
}

Kroma_Tree& TreeOf(int triangles) {
    static std::map<int, std::unique_ptr<Kroma_Tree>> trees;
    auto& t = trees[triangles];
    if (!t) {
        t = std::make_unique<Kroma_Tree>();
        t->SetMesh(SphereOf(triangles), 0);
    }
    return *t;
}

// args: triangles, coherent
void BM_Segment_Kroma(benchmark::State& state) {
    Kroma_Tree& tree = TreeOf(int(state.range(0)));
    const auto segs = MakeSegments(state.range(1) == 1, 4096, 3);
    size_t i = 0, hits = 0;
    tree.FindBetweenNearest(segs[0].a, segs[0].b);  // warm the pools
    const long long before = gAllocations.load();
    for (auto _ : state) {
        const Segment& s = segs[i++ & 4095];
        Kroma_Result* r = tree.FindBetweenNearest(s.a, s.b);
        hits += r != nullptr;
        benchmark::DoNotOptimize(r);
    }
    state.counters["allocs/search"] = double(gAllocations.load() - before) / double(state.iterations());
    state.counters["hit%"] = 100.0 * double(hits) / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}

void BM_Segment_Brute(benchmark::State& state) {
    Kroma_Tree& tree = TreeOf(int(state.range(0)));
    std::vector<std::array<Vector3, 3>> flat;
    for (const Kroma_Triangle* t : tree.triangles) flat.push_back({t->PointA, t->Edge1(), t->Edge2()});
    const auto segs = MakeSegments(state.range(1) == 1, 4096, 3);
    size_t i = 0;
    for (auto _ : state) {
        const Segment& s = segs[i++ & 4095];
        const Vector3 d = s.b - s.a;
        int best = -1;
        float bestS = 0;
        for (size_t k = 0; k < flat.size(); ++k) {
            Vector3 w;
            float t;
            if (kroma_tri::IntersectSegmentDir(s.a, d, flat[k][0], flat[k][1], flat[k][2], w, t) && (best < 0 || t <= bestS)) {
                best = int(k);
                bestS = t;
            }
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Build_Kroma(benchmark::State& state) {
    const auto& mesh = SphereOf(int(state.range(0)));
    Kroma_Tree tree;
    tree.SetMesh(mesh, 0);  // warm the pools
    for (auto _ : state) {
        tree.SetMesh(mesh, 0, true);
        benchmark::DoNotOptimize(tree.nodes.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(tree.triangles.size()));
}

std::vector<Vector3> NearSurfacePoints(int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> g(0, 1);
    std::uniform_real_distribution<float> r(0.95f, 1.05f);
    std::vector<Vector3> out;
    for (int i = 0; i < count; ++i) out.push_back(Vector3{g(rng), g(rng), g(rng)}.Normalized() * r(rng));
    return out;
}
constexpr float NearRadius = 0.1f;

void BM_Nearest_Kroma(benchmark::State& state) {
    Kroma_Tree& tree = TreeOf(int(state.range(0)));
    const auto pts = NearSurfacePoints(4096, 11);
    tree.FindNearest(pts[0], NearRadius);
    size_t i = 0;
    const long long before = gAllocations.load();
    for (auto _ : state) {
        Kroma_Result* r = tree.FindNearest(pts[i++ & 4095], NearRadius);
        benchmark::DoNotOptimize(r);
    }
    state.counters["allocs/search"] = double(gAllocations.load() - before) / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Segment_Kroma)->ArgNames({"tris", "coherent"})->ArgsProduct({{10000, 100000}, {0, 1}});
BENCHMARK(BM_Segment_Brute)->ArgNames({"tris", "coherent"})->ArgsProduct({{10000, 100000}, {0, 1}});
BENCHMARK(BM_Build_Kroma)->ArgNames({"tris"})->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nearest_Kroma)->ArgNames({"tris"})->Arg(10000)->Arg(100000);

#ifdef KROMA_BENCH_EMBREE
RTCDevice EmbreeDevice() {
    static RTCDevice device = rtcNewDevice("threads=1");
    return device;
}

RTCScene BuildEmbree(const Mesh& mesh) {
    RTCDevice device = EmbreeDevice();
    RTCScene scene = rtcNewScene(device);
    RTCGeometry geom = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    const std::vector<int32_t>& idx = mesh.subMeshes[0];
    // Embree reads up to 16 bytes per vertex, so the vertex buffer gets a spare float at the end.
    auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                          3 * sizeof(float), mesh.vertices.size()));
    std::memcpy(v, mesh.vertices.data(), mesh.vertices.size() * sizeof(Vector3));
    auto* t = static_cast<uint32_t*>(rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                             3 * sizeof(uint32_t), idx.size() / 3));
    std::memcpy(t, idx.data(), idx.size() / 3 * 3 * sizeof(uint32_t));
    rtcCommitGeometry(geom);
    rtcAttachGeometry(scene, geom);
    rtcReleaseGeometry(geom);
    rtcCommitScene(scene);
    return scene;
}

RTCScene EmbreeOf(int triangles) {
    static std::map<int, RTCScene> scenes;
    RTCScene& s = scenes[triangles];
    if (!s) s = BuildEmbree(*SphereOf(triangles));
    return s;
}

inline bool EmbreeFirstHit(RTCScene scene, const Segment& s, unsigned& prim, float& t) {
    RTCIntersectContext ctx;
    rtcInitIntersectContext(&ctx);
    RTCRayHit rh;
    const Vector3 d = s.b - s.a;
    rh.ray.org_x = s.a.x;
    rh.ray.org_y = s.a.y;
    rh.ray.org_z = s.a.z;
    rh.ray.dir_x = d.x;
    rh.ray.dir_y = d.y;
    rh.ray.dir_z = d.z;
    rh.ray.tnear = 0.0f;
    rh.ray.tfar = 1.0f;
    rh.ray.time = 0.0f;
    rh.ray.mask = 0xffffffffu;
    rh.ray.id = 0;
    rh.ray.flags = 0;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.primID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene, &ctx, &rh);
    prim = rh.hit.primID;
    t = rh.ray.tfar;
    return rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
}

void BM_Segment_Embree(benchmark::State& state) {
    RTCScene scene = EmbreeOf(int(state.range(0)));
    const auto segs = MakeSegments(state.range(1) == 1, 4096, 3);
    size_t i = 0;
    for (auto _ : state) {
        unsigned prim;
        float t;
        bool hit = EmbreeFirstHit(scene, segs[i++ & 4095], prim, t);
        benchmark::DoNotOptimize(hit);
        benchmark::DoNotOptimize(t);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Build_Embree(benchmark::State& state) {
    const auto& mesh = SphereOf(int(state.range(0)));
    for (auto _ : state) {
        RTCScene scene = BuildEmbree(*mesh);
        benchmark::DoNotOptimize(scene);
        rtcReleaseScene(scene);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(mesh->subMeshes[0].size() / 3));
}

// The same closest-point code as ours, run by Embree on each candidate, shrinking the radius as it improves.
struct NearestQuery {
    const Mesh* mesh;
    const std::vector<kroma_tri::Flat>* flats;
    Vector3 point;
    int best;
    float bestD2;
};

std::vector<kroma_tri::Flat> FlatsOf(const Mesh& mesh) {
    std::vector<kroma_tri::Flat> out;
    const auto& idx = mesh.subMeshes[0];
    for (size_t k = 0; k + 2 < idx.size(); k += 3)
        out.push_back(kroma_tri::Flatten(mesh.vertices[size_t(idx[k])], mesh.vertices[size_t(idx[k + 1])],
                                         mesh.vertices[size_t(idx[k + 2])]));
    return out;
}

bool NearestCallback(RTCPointQueryFunctionArguments* args) {
    auto* q = static_cast<NearestQuery*>(args->userPtr);
    const auto& idx = q->mesh->subMeshes[0];
    const size_t k = size_t(args->primID) * 3;
    const Vector3 &A = q->mesh->vertices[size_t(idx[k])], &B = q->mesh->vertices[size_t(idx[k + 1])],
                  &C = q->mesh->vertices[size_t(idx[k + 2])];
    Vector3 w;
    float d2 = kroma_tri::Closest(q->point, A, B, C, (*q->flats)[args->primID], w);
    if (d2 <= q->bestD2) {
        q->bestD2 = d2;
        q->best = int(args->primID);
        args->query->radius = std::sqrt(d2);
        return true;
    }
    return false;
}

void BM_Nearest_Embree(benchmark::State& state) {
    const int tris = int(state.range(0));
    RTCScene scene = EmbreeOf(tris);
    const Mesh& mesh = *SphereOf(tris);
    const auto flats = FlatsOf(mesh);
    const auto pts = NearSurfacePoints(4096, 11);
    size_t i = 0;
    for (auto _ : state) {
        NearestQuery nq{&mesh, &flats, pts[i++ & 4095], -1, NearRadius * NearRadius};
        RTCPointQuery query;
        query.x = nq.point.x;
        query.y = nq.point.y;
        query.z = nq.point.z;
        query.time = 0.0f;
        query.radius = NearRadius;
        RTCPointQueryContext ctx;
        rtcInitPointQueryContext(&ctx);
        rtcPointQuery(scene, &query, &ctx, NearestCallback, &nq);
        benchmark::DoNotOptimize(nq.best);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Segment_Embree)->ArgNames({"tris", "coherent"})->ArgsProduct({{10000, 100000}, {0, 1}});
BENCHMARK(BM_Build_Embree)->ArgNames({"tris"})->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nearest_Embree)->ArgNames({"tris"})->Arg(10000)->Arg(100000);

// 10,000 random segments on the 10,000-triangle mesh: same first triangle and distance within 1e-4.
void CrossCheckWithEmbree() {
    const int tris = 10000;
    Kroma_Tree& tree = TreeOf(tris);
    RTCScene scene = EmbreeOf(tris);
    const Mesh& mesh = *SphereOf(tris);
    const auto& idx = mesh.subMeshes[0];
    const auto segs = MakeSegments(false, 10000, 77);
    int hits = 0, bothMiss = 0, mismatches = 0;
    for (const Segment& s : segs) {
        unsigned prim;
        float t;
        bool eh = EmbreeFirstHit(scene, s, prim, t);
        Kroma_Result* r = tree.FindBetweenNearest(s.a, s.b);
        if (!eh && !r) {
            ++bothMiss;
            continue;
        }
        bool same = eh && r && std::fabs(r->Distance01 - t) <= 1e-4f &&
                    r->Triangle->PointA == mesh.vertices[size_t(idx[prim * 3])] &&
                    r->Triangle->PointB == mesh.vertices[size_t(idx[prim * 3 + 1])] &&
                    r->Triangle->PointC == mesh.vertices[size_t(idx[prim * 3 + 2])];
        if (same) ++hits;
        else ++mismatches;
    }
    std::printf("cross-check with Embree: %d segments, %d same hit, %d both miss, %d differ\n", int(segs.size()), hits,
                bothMiss, mismatches);
}
#endif

// ---- ratios ----

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // With --benchmark_repetitions the ratios use each benchmark's median: the median aggregate when it is
    // reported, else the median of the repetitions seen.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                samples_[r.run_name.str()].push_back(r.GetAdjustedRealTime());
            else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians_[r.run_name.str()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto& [name, times] : samples_) {
            std::sort(times.begin(), times.end());
            seconds_[name] = times[times.size() / 2];
        }
        for (const auto& [name, t] : medians_) seconds_[name] = t;
        std::printf("\nthroughput ratios (ours / theirs; above 1 means we are faster)\n");
        for (const auto& [name, t] : seconds_) {
            const std::string ours = "BM_Stamp_Kroma/", tree = "BM_Segment_Kroma/";
            if (name.rfind(ours, 0) == 0) {
                const std::string rest = name.substr(ours.size());
                Ratio("stamp " + rest, t, {"BM_Stamp_Pixman/" + rest, "BM_Stamp_Floor/" + rest}, {"pixman", "floor"});
            } else if (name.rfind(tree, 0) == 0) {
                const std::string rest = name.substr(tree.size());
                Ratio("segment " + rest, t, {"BM_Segment_Embree/" + rest, "BM_Segment_Brute/" + rest},
                      {"embree", "brute"});
            } else if (name.rfind("BM_Build_Kroma/", 0) == 0) {
                const std::string rest = name.substr(15);
                Ratio("build " + rest, t, {"BM_Build_Embree/" + rest}, {"embree"});
            } else if (name.rfind("BM_Nearest_Kroma/", 0) == 0) {
                const std::string rest = name.substr(17);
                Ratio("nearest " + rest, t, {"BM_Nearest_Embree/" + rest}, {"embree"});
            }
        }
        std::printf("\nshaped stamp cost (through the round mask / solid, the same stamps; solid is eight lanes, "
                    "shaped at %d, eight lanes is shaped forced to the solid's width, per pixel is the walk without "
                    "the block forms)\n",
                    kroma_walk::WideSolidAvailable() ? kroma_walk::ShapedLanes() : 1);
        for (const auto& [name, t] : seconds_) {
            const std::string shaped = "BM_Stamp_KromaShaped/";
            if (name.rfind(shaped, 0) != 0) continue;
            const std::string rest = name.substr(shaped.size());
            auto solid = seconds_.find("BM_Stamp_Kroma/" + rest);
            if (solid == seconds_.end()) continue;
            std::string shown = rest.substr(0, rest.find("/manual_time"));
            std::printf("  %-42s  %6.2fx", shown.c_str(), t / solid->second);
            auto eight = seconds_.find("BM_Stamp_KromaShapedLanes8/" + rest);
            if (eight != seconds_.end()) std::printf("   eight lanes %6.2fx", eight->second / solid->second);
            auto perPixel = seconds_.find("BM_Stamp_KromaShapedPerPixel/" + rest);
            if (perPixel != seconds_.end()) std::printf("   per pixel %6.2fx", perPixel->second / solid->second);
            std::printf("\n");
        }
    }

private:
    void Ratio(const std::string& label, double ours, const std::vector<std::string>& others,
               const std::vector<std::string>& names) {
        std::string shown = label;
        const std::string manual = "/manual_time";
        if (shown.size() > manual.size() && shown.compare(shown.size() - manual.size(), manual.size(), manual) == 0)
            shown.resize(shown.size() - manual.size());
        std::printf("  %-42s", shown.c_str());
        for (size_t i = 0; i < others.size(); ++i) {
            auto it = seconds_.find(others[i]);
            if (it != seconds_.end()) std::printf("  vs %s %.2fx", names[i].c_str(), it->second / ours);
        }
        std::printf("\n");
    }
    std::map<std::string, std::vector<double>> samples_;
    std::map<std::string, double> medians_, seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    Log::SetEchoToStderr(false);
    benchmark::Initialize(&argc, argv);
#ifdef KROMA_BENCH_EMBREE
    CrossCheckWithEmbree();
#else
    std::printf("Embree not found at configure time: its comparisons are left out\n");
#endif
#ifndef KROMA_BENCH_PIXMAN
    std::printf("pixman not found at configure time: its comparisons are left out\n");
#endif
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
