// Per-frame costs of the motion systems, each run alone on a bare engine:
//   LiveTweens      10,000 local moves that never finish (goal: at most 40 ns per tween per frame)
//   IdleAnimators   1,000 animators resting in a state with a few untaken transitions (goal: at most 50 ns each)
//   Particles       200 looping systems of 50 live particles, through the engine's Update pass
//                   (goal: at most 0.3 ms per frame for all of them)
// Figures are wall-clock counters per item (or per frame), so they read directly against the goals.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/motion/Animator.h"
#include "platform/motion/AnimatorSystem.h"
#include "platform/motion/ParticleSystem.h"
#include "platform/motion/TweenChain.h"
#include "platform/motion/TweenManager.h"

namespace lip {
namespace {

using Clock = std::chrono::steady_clock;

// Runs the frame body for the benchmark's iterations and reports wall nanoseconds per item per frame.
template <class Fn>
void TimePerItem(benchmark::State& state, const char* name, double items, Fn&& frame) {
    const auto t0 = Clock::now();
    for (auto _ : state) frame();
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    state.counters[name] = ns / (double(state.iterations()) * items);
}

void LiveTweens(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    const int count = static_cast<int>(state.range(0));
    Engine engine;
    std::vector<GameObject*> objects;
    for (int i = 0; i < count; ++i) {
        GameObject* go = engine.world().CreateObject("t" + std::to_string(i));
        TweenChain::MoveLocal(go, {float(i), 1, 2}, 1e9f).SetEase(EaseType::easeInOutQuad);
        objects.push_back(go);
    }
    TweenManager* tweens = TweenManager::Current();
    TimePerItem(state, "ns_per_tween", count, [&] { tweens->Tick(1.0f / 60.0f, 1.0f / 60.0f); });
}
BENCHMARK(LiveTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

void IdleAnimators(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    const int count = static_cast<int>(state.range(0));
    Engine engine;
    auto controller = std::make_shared<AnimatorController>();
    controller->parameters = {{"Action", AnimatorParameterType::Trigger, 0}, {"Die", AnimatorParameterType::Bool, 0}};
    controller->states = {{"Idle", {}, 1}, {"Action", {}, 1}, {"Dead", {}, 1}};
    controller->transitions = {{"*", "Dead", {{"Die", AnimatorConditionMode::If, 0}}, false, 1, false},
                               {"Idle", "Action", {{"Action", AnimatorConditionMode::If, 0}}, false, 1, true},
                               {"Action", "Idle", {}, true, 1, true}};
    for (int i = 0; i < count; ++i)
        engine.world().CreateObject("a" + std::to_string(i))->AddComponent<Animator>()->SetController(controller);
    AnimatorSystem* animators = AnimatorSystem::Current();
    TimePerItem(state, "ns_per_animator", count, [&] { animators->Tick(1.0f / 60.0f, 1.0f / 60.0f); });
}
BENCHMARK(IdleAnimators)->Arg(1000)->Unit(benchmark::kMicrosecond);

void Particles(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    const int count = static_cast<int>(state.range(0));
    Engine engine;
    for (int i = 0; i < count; ++i) {
        auto* ps = engine.world().CreateObject("fx" + std::to_string(i))->AddComponent<ParticleSystem>();
        ps->loop = true;
        ps->maxParticles = 50;
        ps->emissionRate = 100;
        ps->startLifetime = 0.5f;  // about 50 alive at any time, with births and deaths every frame
        ps->gravity = 9.8f;
        ps->Play();
    }
    engine.StepFrames(120);  // warm up to the steady count
    TimePerItem(state, "ns_per_frame", 1, [&] { engine.Step(1.0 / 60.0); });
}
BENCHMARK(Particles)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lip

BENCHMARK_MAIN();
