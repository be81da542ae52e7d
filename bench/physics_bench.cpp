// Physics step and ray cast costs, each beside a reference measured in the same run:
//   - our whole step (body motion, transform sync, detection, pair diff, event dispatch) against Bullet's
//     performDiscreteCollisionDetection alone on the same kind of world; goal: at most 1.3 times Bullet's time;
//   - a ray cast against a 100,000-triangle mesh collider against a loop over all its triangles; goal: at least
//     100 times faster;
//   - a pile of trigger boxes that all overlap, as a run's carried lipsticks do at a level's end: our whole step,
//     whose box trigger pairs take a separating-axis test, against Bullet's detection alone on the same boxes and
//     moves with its own box-box contact manifolds (a plain dispatcher). Both sides find the same touching pairs.
// The ratios are printed after the runs.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace lip {
namespace {

constexpr int kChain = 1000;
constexpr int kTriggers = 2000;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kSpeed = 3.0f;  // units per second along the track

class EnterCounter : public Component {
public:
    static inline int64_t enters = 0;
    void OnTriggerEnter(Collider*) override { ++enters; }
};

// A track of static trigger volumes and a chain of items under one parent that runs along it.
struct Track {
    Engine engine;
    GameObject* chain = nullptr;

    Track() {
        World& w = engine.world();
        for (int i = 0; i < kTriggers; ++i) {
            GameObject* go = w.CreateObject("Gate" + std::to_string(i));
            go->transform()->SetPosition({(i % 2) ? 0.6f : -0.6f, 0, float(i / 2) * 2.0f});
            auto* box = go->AddComponent<BoxCollider>();
            box->SetIsTrigger(true);
            box->SetIsStatic(true);
            go->AddComponent<EnterCounter>();
        }
        chain = w.CreateObject("Chain");
        for (int i = 0; i < kChain; ++i) {
            GameObject* item = w.CreateObject("Item" + std::to_string(i), chain->transform());
            item->transform()->SetLocalPosition({(i % 3 - 1) * 0.5f, 0, i * 0.9f});
            item->AddComponent<SphereCollider>()->SetRadius(0.2f);
        }
        PhysicsWorld::Current()->Step(kStep);
    }
    float Advance() {
        // Runs forward and wraps around so the work stays the same however long the benchmark runs.
        Vector3 p = chain->transform()->position();
        p.z += kSpeed * kStep;
        if (p.z > 100) p.z = 0;
        chain->transform()->SetPosition(p);
        return p.z;
    }
};

void BM_OurStep(benchmark::State& state) {
    Track track;
    PhysicsWorld* world = PhysicsWorld::Current();
    EnterCounter::enters = 0;
    for (auto _ : state) {
        track.Advance();
        world->Step(kStep);
    }
    state.counters["pairs"] = world->touchingPairCount();
    state.counters["enters/step"] = benchmark::Counter(double(EnterCounter::enters), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OurStep)->Unit(benchmark::kMicrosecond);

void BM_BulletDetectionOnly(benchmark::State& state) {
    Track track;
    btCollisionWorld* bw = PhysicsWorld::Current()->collisionWorld();
    std::vector<btCollisionObject*> moving;
    std::vector<btVector3> start;
    for (int i = 0; i < bw->getNumCollisionObjects(); ++i) {
        btCollisionObject* o = bw->getCollisionObjectArray()[i];
        if (!(o->getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT)) {
            moving.push_back(o);
            start.push_back(o->getWorldTransform().getOrigin());
        }
    }
    for (auto _ : state) {
        const float z = track.Advance();
        for (size_t i = 0; i < moving.size(); ++i)
            moving[i]->getWorldTransform().setOrigin(start[i] + btVector3(0, 0, z));
        bw->performDiscreteCollisionDetection();
    }
    state.counters["manifolds"] = bw->getDispatcher()->getNumManifolds();
}
BENCHMARK(BM_BulletDetectionOnly)->Unit(benchmark::kMicrosecond);

constexpr int kPile = 90;

// Where pile box i stands at step n: every box within about a box of the others, each wobbling on its own.
btVector3 PileSpot(int i, int64_t n) {
    const float phase = float(i) * 0.7f + float(n % 600) * 0.05f;
    return {std::sin(phase) * 0.4f, float(i % 9) * 0.1f, std::cos(phase * 1.3f) * 0.4f};
}

struct Pile {
    Engine engine;
    std::vector<Transform*> boxes;
    int64_t step = 0;

    Pile() {
        for (int i = 0; i < kPile; ++i) {
            GameObject* go = engine.world().CreateObject("Lipstick" + std::to_string(i));
            auto* box = go->AddComponent<BoxCollider>();
            box->SetSize({0.98f, 1.33f, 0.98f});
            box->SetIsTrigger(true);
            go->AddComponent<Rigidbody>()->isKinematic = true;
            go->AddComponent<EnterCounter>();
            boxes.push_back(go->transform());
        }
        Advance();
        PhysicsWorld::Current()->Step(kStep);
    }
    void Advance() {
        ++step;
        for (int i = 0; i < kPile; ++i) {
            const btVector3 p = PileSpot(i, step);
            boxes[size_t(i)]->SetPosition({float(p.x()), float(p.y()), float(p.z())});
        }
    }
};

void BM_TriggerPileOurStep(benchmark::State& state) {
    Pile pile;
    PhysicsWorld* world = PhysicsWorld::Current();
    for (auto _ : state) {
        pile.Advance();
        world->Step(kStep);
    }
    state.counters["pairs"] = world->touchingPairCount();
}
BENCHMARK(BM_TriggerPileOurStep)->Unit(benchmark::kMicrosecond);

void BM_TriggerPileBulletManifolds(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    btBoxShape shape(btVector3(0.49f, 0.665f, 0.49f));
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (int i = 0; i < kPile; ++i) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&shape);
        o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        o->forceActivationState(DISABLE_DEACTIVATION);
        o->getWorldTransform().setOrigin(PileSpot(i, 1));
        world.addCollisionObject(o.get());
        objects.push_back(std::move(o));
    }
    int64_t step = 1;
    world.performDiscreteCollisionDetection();
    for (auto _ : state) {
        ++step;
        for (int i = 0; i < kPile; ++i) objects[size_t(i)]->getWorldTransform().setOrigin(PileSpot(i, step));
        world.performDiscreteCollisionDetection();
    }
    int touching = 0;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j)
            if (m->getContactPoint(j).getDistance() <= 0) {
                ++touching;
                break;
            }
    }
    state.counters["pairs"] = touching;
    for (auto& o : objects) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_TriggerPileBulletManifolds)->Unit(benchmark::kMicrosecond);

// A bumpy 100,000-triangle ground.
struct Ground {
    Engine engine;
    std::shared_ptr<Mesh> mesh;
    std::vector<Vector3> origins, directions;

    Ground() {
        mesh = Mesh::CreatePlane(100, 100, 224, 224);  // 224 * 224 * 2 = 100,352 triangles
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> bump(-0.5f, 0.5f), spot(-45.0f, 45.0f), tilt(-0.5f, 0.5f);
        for (Vector3& v : mesh->vertices) v.y = bump(rng);
        GameObject* go = engine.world().CreateObject("Ground");
        go->AddComponent<MeshCollider>()->SetMesh(mesh);
        for (int i = 0; i < 256; ++i) {
            origins.push_back({spot(rng), 10, spot(rng)});
            directions.push_back(Vector3{tilt(rng), -1, tilt(rng)}.Normalized());
        }
    }
};

void BM_MeshRaycast(benchmark::State& state) {
    Ground g;
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        hits += Physics::Raycast(g.origins[i % g.origins.size()], g.directions[i % g.origins.size()], hit, 100);
        benchmark::DoNotOptimize(hit.textureCoord);
        ++i;
    }
    state.counters["hit rate"] = double(hits) / double(std::max<size_t>(i, 1));
}
BENCHMARK(BM_MeshRaycast)->Unit(benchmark::kMicrosecond);

// Möller-Trumbore over every triangle: the nearest hit distance, or -1.
float BruteForce(const Mesh& m, const std::vector<int32_t>& idx, Vector3 o, Vector3 d) {
    float best = -1;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const Vector3 a = m.vertices[idx[t]], b = m.vertices[idx[t + 1]], c = m.vertices[idx[t + 2]];
        const Vector3 e1 = b - a, e2 = c - a, p = Vector3::Cross(d, e2);
        const float det = Vector3::Dot(e1, p);
        if (std::fabs(det) < 1e-12f) continue;
        const float inv = 1 / det;
        const Vector3 s = o - a;
        const float u = Vector3::Dot(s, p) * inv;
        if (u < 0 || u > 1) continue;
        const Vector3 q = Vector3::Cross(s, e1);
        const float v = Vector3::Dot(d, q) * inv;
        if (v < 0 || u + v > 1) continue;
        const float dist = Vector3::Dot(e2, q) * inv;
        if (dist >= 0 && (best < 0 || dist < best)) best = dist;
    }
    return best;
}

void BM_MeshBruteForce(benchmark::State& state) {
    Ground g;
    const std::vector<int32_t> idx = g.mesh->triangles();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BruteForce(*g.mesh, idx, g.origins[i % g.origins.size()], g.directions[i % g.origins.size()]));
        ++i;
    }
}
BENCHMARK(BM_MeshBruteForce)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                perIteration[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace
}  // namespace lip

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    lip::Log::SetEchoToStderr(false);  // the engines' start-up lines would break up the table
    lip::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.perIteration;
    if (t.count("BM_OurStep") && t.count("BM_BulletDetectionOnly"))
        std::printf("step: ours / Bullet detection alone = %.2f (goal <= 1.30)\n",
                    t["BM_OurStep"] / t["BM_BulletDetectionOnly"]);
    if (t.count("BM_MeshRaycast") && t.count("BM_MeshBruteForce"))
        std::printf("mesh ray cast: brute force / ours = %.0f (goal >= 100)\n",
                    t["BM_MeshBruteForce"] / t["BM_MeshRaycast"]);
    if (t.count("BM_TriggerPileOurStep") && t.count("BM_TriggerPileBulletManifolds"))
        std::printf("trigger pile: ours / Bullet detection with manifolds = %.2f\n",
                    t["BM_TriggerPileOurStep"] / t["BM_TriggerPileBulletManifolds"]);
    benchmark::Shutdown();
    return 0;
}
