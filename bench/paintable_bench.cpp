// One painting stroke through the scene, as the painting finish makes every frame: Kroma_Paintable's
// ScenePaintBetweenNearest over three surfaces of 20,000 triangles, each with a 512 x 512 canvas, stamp included.
// Side by side in the same run:
//   brute  - the same answer by testing every triangle of every surface, then the same stamp;
//   stamp  - the stamp alone at the same places, the part no search can remove.
// The stroke's heap allocations are counted per call: steady painting should make none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "painting/Kroma_Helper.h"
#include "painting/Kroma_Paintable.h"
#include "painting/Kroma_Triangle.h"
#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

// Three benchmarks draw on one scene that is built on first use and kept for the whole process, so
// they meet the same meshes and strokes, and paint builds up on the same canvases. The counter
// below is raised by the replaced global operator new; the Kroma benchmark reads it before and
// after its timed loop. The reporter collects each benchmark's time by name as results arrive,
// then divides them once the runs are over.
static std::atomic<long long> gAllocations{0};
// Replaces the allocator for the whole program, so library allocations count too, while direct
// malloc calls do not. Relaxed order is enough because the counter guards no other data.
[[gnu::noinline]] void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so a request for zero bytes
    // asks for one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace lip;

namespace {

constexpr int kGrid = 100;  // 100 x 100 quads: 20,000 triangles
constexpr int kCanvas = 512;
constexpr int kSegments = 4096;

// A gently rippled 4 x 4 sheet facing -z, UVs over the whole canvas.
std::shared_ptr<Mesh> Sheet(float phase) {
    auto m = std::make_shared<Mesh>("Sheet");
    for (int y = 0; y <= kGrid; ++y)
        for (int x = 0; x <= kGrid; ++x) {
            const float u = float(x) / kGrid, v = float(y) / kGrid;
            // Maps u and v from 0..1 to -2..2: u = 0.25 gives x = -1. The phase shifts the ripple
            // so the three sheets differ.
            m->vertices.push_back({u * 4 - 2, v * 4 - 2, 0.05f * std::sin(9 * u + phase) * std::cos(7 * v)});
            m->uv.push_back({u, v});
            m->uv2.push_back({u, v});
        }
    std::vector<int32_t> idx;
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) {
            // A row holds kGrid + 1 = 101 vertices. Quad x = 2, y = 1 has a = 103, b = 104, c =
            // 204, d = 205, and both its triangles wind the same way, towards -z.
            const int32_t a = y * (kGrid + 1) + x, b = a + 1, c = a + kGrid + 1, d = c + 1;
            idx.insert(idx.end(), {a, c, b, b, c, d});
        }
    m->SetTriangles(idx, 0);
    return m;
}

struct Scene {
    Engine engine;
    std::vector<Kroma_Paintable*> surfaces;
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::vector<std::pair<Vector3, Vector3>> segments;
    Kroma_Brush brush;

    Scene() {
        Log::SetEchoToStderr(false);
        for (int i = 0; i < 3; ++i) {
            GameObject* go = engine.world().CreateObject("Surface " + std::to_string(i));
            // Staggered in depth and across, so strokes meet one, two or three surfaces.
            go->transform()->SetPosition({float(i - 1) * 1.2f, 0, float(i) * 0.8f});
            meshes.push_back(Sheet(float(i)));
            go->AddComponent<MeshFilter>()->sharedMesh = meshes.back();
            auto material = std::make_shared<Material>("Unlit", "Canvas");
            material->SetMainTexture(Texture2D::CreateSolid(kCanvas, kCanvas, {1, 1, 1, 1}));
            go->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
            auto* p = go->AddComponent<Kroma_Paintable>();
            p->AddTexture();
            p->Textures[0].UpdateTexture(go);
            surfaces.push_back(p);
        }
        // Runs a frame now so that component start-up stays out of the timed loops.
        engine.Step();
        // The fixed seed gives the search and the brute force the same strokes.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> across(-3.0f, 3.0f), tilt(-0.3f, 0.3f);
        for (int i = 0; i < kSegments; ++i) {
            // Strokes run from z = -3 to z = 4, through all three depths (0, 0.8 and 1.6). A start
            // y within 1.8 and a tilt of at most 0.3 keep them inside the sheets' height of 2
            // either way.
            const Vector3 s{across(rng), across(rng) * 0.6f, -3.0f};
            segments.push_back({s, s + Vector3{tilt(rng), tilt(rng), 7.0f}});
        }
        brush.Color = {0.9f, 0.1f, 0.3f, 1};
        brush.Size = {10, 10};
    }
};

Scene& TheScene() {
    // Never deleted, so no engine teardown runs at exit. Callers fetch it before their timed loop,
    // which keeps the build out of the figures.
    static Scene* scene = new Scene();
    return *scene;
}

void BM_Stroke_Kroma(benchmark::State& state) {
    Scene& sc = TheScene();
    size_t i = 0;
    for (int k = 0; k < 64; ++k) {  // warm: pools and scratch lists reach their steady size
        const auto& s = sc.segments[i++ % sc.segments.size()];
        Kroma_Paintable::ScenePaintBetweenNearest(&sc.brush, s.first, s.second, -1, -1);
    }
    // Read after the warm-up, so first-time growth of buffers is not charged to the strokes.
    const long long before = gAllocations.load();
    long long calls = 0;
    for (auto _ : state) {
        const auto& s = sc.segments[i++ % sc.segments.size()];
        Kroma_Paintable::ScenePaintBetweenNearest(&sc.brush, s.first, s.second, -1, -1);
        ++calls;
    }
    // Divides as doubles, so even 3 allocations in 1,000 calls show as 0.003 instead of vanishing.
    state.counters["allocs/call"] = double(gAllocations.load() - before) / double(calls ? calls : 1);
}

// The nearest hit over every triangle of every surface, each in its local space, then the same stamp.
void BM_Stroke_Brute(benchmark::State& state) {
    Scene& sc = TheScene();
    size_t i = 0;
    for (auto _ : state) {
        const auto& s = sc.segments[i++ % sc.segments.size()];
        float best = 2.0f;
        Kroma_Paintable* bestSurface = nullptr;
        Kroma_Result bestResult;
        for (Kroma_Paintable* p : sc.surfaces) {
            // The surfaces are only moved, so distances found in their separate local spaces can
            // be compared directly.
            const Vector3 ls = p->transform()->InverseTransformPoint(s.first);
            const Vector3 le = p->transform()->InverseTransformPoint(s.second);
            for (Kroma_Triangle* t : p->tree->triangles) {
                Vector3 w;
                float d;
                // w and d are read only after a hit. The strict comparison keeps the first
                // triangle found when distances tie.
                if (Kroma_Helper::IntersectBarycentric(ls, le, *t, w, d) && d < best) {
                    best = d;
                    bestSurface = p;
                    bestResult.Triangle = t;
                    bestResult.Weights = w;
                    bestResult.Distance01 = d;
                }
            }
        }
        if (bestSurface) bestSurface->Paint(&sc.brush, &bestResult, -1);
        benchmark::DoNotOptimize(bestSurface);
    }
}

void BM_Stroke_StampOnly(benchmark::State& state) {
    Scene& sc = TheScene();
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> uv(0.0f, 1.0f);
    std::vector<Vector2> uvs(kSegments);
    for (Vector2& p : uvs) p = {uv(rng), uv(rng)};
    size_t i = 0;
    for (auto _ : state) {
        // 3 and 4,096 share no factor, so the pairs of surface and place repeat only after 12,288
        // stamps.
        sc.surfaces[i % 3]->Paint(&sc.brush, uvs[i % uvs.size()], -1);
        ++i;
    }
}

// The reporter looks these names up as text; renaming a function or adding an Arg changes the key,
// and its ratio line drops out.
BENCHMARK(BM_Stroke_Kroma);
BENCHMARK(BM_Stroke_Brute);
BENCHMARK(BM_Stroke_StampOnly);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // A run without iterations leaves no entry, and a later run of the same name replaces the
        // earlier time.
        for (const Run& r : runs)
            if (r.iterations > 0) seconds_[r.run_name.str()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ours = seconds_.find("BM_Stroke_Kroma");
        // Every ratio divides by this time, so a filter that leaves the Kroma benchmark out prints
        // none.
        if (ours == seconds_.end()) return;
        std::printf("\nstroke ratios (theirs / ours; above 1 means ours is faster)\n");
        if (auto b = seconds_.find("BM_Stroke_Brute"); b != seconds_.end())
            std::printf("  stroke vs brute force      %.1fx\n", b->second / ours->second);
        if (auto s = seconds_.find("BM_Stroke_StampOnly"); s != seconds_.end())
            std::printf("  stroke vs stamp alone      %.2fx (the stamp's share of a stroke)\n", s->second / ours->second);
    }

private:
    // Time per iteration in the benchmark's unit, nanoseconds by default. All three share that
    // unit, so it cancels in the ratios: 1,500 for the stamp over 2,000 for the stroke prints
    // 0.75x.
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
