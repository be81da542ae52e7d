// The renderer on a 2,000-object scene with 20 materials. Needs a display (run it under xvfb-run); without one
// every case reports an error instead of a time.
//   BM_RendererCpuFrame: the renderer's CPU side of a frame (gathering, sorting, instance data, state and draw
//                        submission); the GPU's own work is waited for outside the timed region. Goal: 2 ms or
//                        less. Mesa's software renderer shades vertices on the calling thread, so measure this one
//                        with GALLIUM_NOOP=1, which keeps the driver's CPU path and drops the rendering.
//   BM_WholeFrame:       a whole engine frame plus swap and GPU finish, as a figure for the machine.
//   BM_RendererCpuFrameBesideInactive/0 and /1: the same CPU frame of the same 2,000 shown boxes, alone (/0) and
//                        with 20,000 more boxes held under an inactive root (/1), as a scene holds the levels that
//                        are not being played. The ratio /1 over /0 is what hidden content costs a frame; the
//                        renderer keeps registries of live renderers, so the goal is at most 1.2.
//   BM_RendererCpuFrameShadowPass/0 and /1: the same CPU frame with 300 of the boxes casting blob shadows (more
//                        than a level shows at once), the shadow pass off (/0) and on (/1). The difference is what
//                        the shadows cost; goal: at most 0.1 ms, a twentieth of the CPU frame's goal.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "platform/app/WindowSession.h"
#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace {

using namespace lip;

struct Scene {
    Engine engine;
    WindowSession session;
    bool ok = false;

    Scene() {
        RunOptions o;
        o.noSound = true;
        ok = session.Start(engine, o);
        if (!ok) return;
        GameObject* cam = engine.world().CreateObject("Main Camera");
        cam->transform()->SetPosition({0, 12, -40});
        cam->transform()->SetEulerAngles({15, 0, 0});
        cam->AddComponent<Camera>();
        std::vector<std::shared_ptr<Material>> mats;
        for (int i = 0; i < 20; ++i) {
            auto m = std::make_shared<Material>("Lit", "m" + std::to_string(i));
            m->SetColor(Color(static_cast<float>(i) / 20.0f, 0.5f, 1.0f - static_cast<float>(i) / 20.0f, 1));
            m->SetColor(Material::RimColor, Color(1, 1, 1, 0.5f));
            mats.push_back(m);
        }
        auto cube = Mesh::CreateCube();
        for (int i = 0; i < 2000; ++i) {
            GameObject* go = engine.world().CreateObject("Box");
            go->transform()->SetPosition({static_cast<float>(i % 50) - 25.0f, 0, static_cast<float>(i / 50)});
            go->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
            go->AddComponent<MeshFilter>()->sharedMesh = cube;
            go->AddComponent<MeshRenderer>()->SetSharedMaterial(mats[static_cast<size_t>(i * 7 % 20)]);
        }
        engine.Step();
    }

    // Holds 20,000 more boxes under an inactive root, or lets them go.
    void SetHidden(bool on) {
        if (on && !hidden) {
            hidden = engine.world().CreateObject("Hidden levels");
            hidden->SetActive(false);
            auto cube = Mesh::CreateCube();
            auto mat = std::make_shared<Material>("Lit", "hidden");
            for (int i = 0; i < 20000; ++i) {
                GameObject* go = engine.world().CreateObject("Hidden box", hidden->transform());
                go->transform()->SetPosition({static_cast<float>(i % 100) - 50.0f, 0, static_cast<float>(i / 100)});
                go->AddComponent<MeshFilter>()->sharedMesh = cube;
                go->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
            }
        } else if (!on && hidden) {
            Destroy(hidden);
            hidden = nullptr;
        }
        engine.Step();
    }
    GameObject* hidden = nullptr;
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// The renderer's CPU side of each frame; the GPU's work and the swap are left outside the timed region.
void TimeCpuFrames(benchmark::State& state, Scene& s) {
    for (auto _ : state) {
        s.session.renderer().RenderFrame();
        state.PauseTiming();
        glFinish();
        s.session.window().SwapBuffers();
        state.ResumeTiming();
    }
}

void BM_RendererCpuFrame(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("no window (run under xvfb-run)");
        return;
    }
    TimeCpuFrames(state, s);
    state.counters["draws"] = s.session.renderer().stats().drawCalls;
    state.counters["material_switches"] = s.session.renderer().stats().materialSwitches;
}
BENCHMARK(BM_RendererCpuFrame)->Unit(benchmark::kMillisecond);

void BM_RendererCpuFrameBesideInactive(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("no window (run under xvfb-run)");
        return;
    }
    s.SetHidden(state.range(0) != 0);
    TimeCpuFrames(state, s);
    state.counters["objects"] = s.session.renderer().stats().objects;
    s.SetHidden(false);
}
BENCHMARK(BM_RendererCpuFrameBesideInactive)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RendererCpuFrameShadowPass(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("no window (run under xvfb-run)");
        return;
    }
    std::vector<BlobShadow*> shadows;
    int i = 0;
    s.engine.world().ForEachLive<MeshRenderer>([&](MeshRenderer* r) {
        if (i++ % 7 == 0 && shadows.size() < 300) shadows.push_back(r->gameObject()->AddComponent<BlobShadow>());
    });
    s.engine.Step();
    s.session.renderer().drawShadows = state.range(0) != 0;
    TimeCpuFrames(state, s);
    state.counters["shadows"] = s.session.renderer().stats().shadows;
    s.session.renderer().drawShadows = true;
    for (BlobShadow* b : shadows) Destroy(b);
    s.engine.Step();
}
BENCHMARK(BM_RendererCpuFrameShadowPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WholeFrame(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("no window (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        s.session.window().PumpEvents(s.engine);
        s.engine.Step();
        s.session.window().SwapBuffers();
        glFinish();
    }
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
