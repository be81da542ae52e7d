// Runner costs on the shipped level scene, no rendering:
//   ChainFrame/N   one frame of the level scene (level 1 loaded) with N carried lipsticks on clear track: engine,
//                  physics and game code, ms per frame
//   WholeLevel     the autopilot plays level 1 from the tap to the mountain's hand-over at a fixed 1/60 s;
//                  the counter "x_realtime" is simulated seconds per wall second
// A summary with the goals (at most 1 ms a frame at 500, growth close to linear, at least 50x real time) follows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "game/Autopilot.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneLibrary.h"
#include "runner/CollactableData.h"
#include "runner/Player.h"

namespace lip {
namespace {

std::map<int, double> g_frameMs;
double g_realtime = 0;

// One engine with the shipped assets and an in-memory store, started on the given level.
struct Game {
    Engine engine;
    std::unique_ptr<SettingsStore> store = SettingsStore::InMemory();
    explicit Game(int level) {
        Log::SetEchoToStderr(false);
        engine.UseSettingsStore(store.get());
        GameData::SetLevel(level);
        if (!engine.LoadSceneNow("Game")) std::fprintf(stderr, "runner_bench: the Game scene did not load\n");
        engine.Step();
    }
    GameManager* gm() const { return GameManager::instance; }
};

void ChainFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Game game(1);
    GameManager* gm = game.gm();
    GameObject* lipstick = Resources::Load("Lipstick");
    if (!gm || !gm->CurrentPlayer || !lipstick) {
        state.SkipWithError("the level scene lacks a manager, a character or the Lipstick template");
        return;
    }
    // Start the run as a player would: the autopilot taps play and presses past the hint, then lets go.
    {
        Autopilot pilot;
        game.engine.beforeInput = [&](int64_t frame) { pilot.Apply(frame, game.engine.input()); };
        Transform* runnerParent = gm->CurrentPlayer->transform()->parent();
        const float z0 = runnerParent->position().z;
        for (int f = 0; f < 600 && runnerParent->position().z < z0 + 0.5f; ++f) game.engine.Step();
        game.engine.beforeInput = nullptr;
        game.engine.input().PointerUp();
    }
    Player* player = gm->CurrentPlayer.Get();
    Transform* parent = player->playerParent.Get();
    // The chain runs ahead of the character, 0.6 a lipstick: 500 reach 300 units, further than the level is long.
    // So the run is measured on clear track well before the level, where nothing takes lipsticks off.
    parent->SetPosition({0, parent->position().y, -400.0f});
    const Vector3 start = parent->position();
    for (int i = 0; i < n; ++i) {
        // Each at its place in a settled chain, as a long run would have them.
        Vector3 at = player->transform()->position() + Vector3{0, 0, 0.6f * static_cast<float>(i)};
        GameObject* copy = Instantiate(lipstick, at, Quaternion::Identity());
        copy->SetActive(true);
        Transform* trigger = copy->transform()->Find("Trigger");
        player->SetSubPlayers(trigger ? trigger->gameObject() : nullptr);
    }
    game.engine.StepFrames(120);  // let the chain settle
    if (parent->position().z < start.z + 1.0f) {
        state.SkipWithError("the runner is not running");
        return;
    }
    if (static_cast<int>(player->collectedItems.size()) != n) {
        state.SkipWithError("the chain did not take every lipstick");
        return;
    }
    int frames = 0;
    for (auto _ : state) {
        game.engine.Step();
        // Keep the run on the clear stretch: back to the start now and then, off the clock.
        if (++frames % 600 == 0) {
            state.PauseTiming();
            parent->SetPosition(start);
            game.engine.StepFrames(30);
            state.ResumeTiming();
        }
    }
    state.counters["lipsticks"] = n;
}
BENCHMARK(ChainFrame)->Arg(50)->Arg(100)->Arg(250)->Arg(500)->Unit(benchmark::kMicrosecond);

void WholeLevel(benchmark::State& state) {
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        Game game(1);
        Autopilot pilot;
        game.engine.beforeInput = [&](int64_t frame) { pilot.Apply(frame, game.engine.input()); };
        const int level = GameData::GetLevel();
        auto t0 = std::chrono::steady_clock::now();
        double begin = game.engine.clock().time();
        // Until the end sequence has advanced the saved level, with a cap of ten simulated minutes.
        for (int f = 0; f < 36000 && GameData::GetLevel() == level; ++f) game.engine.Step();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        simulated += game.engine.clock().time() - begin;
        if (GameData::GetLevel() == level) state.SkipWithError("the autopilot did not finish level 1");
    }
    state.counters["x_realtime"] = wall > 0 ? simulated / wall : 0;
    g_realtime = wall > 0 ? simulated / wall : 0;
}
BENCHMARK(WholeLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

class Summary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_name.function_name != "ChainFrame" || r.error_occurred) continue;
            auto it = r.counters.find("lipsticks");
            if (it != r.counters.end()) g_frameMs[static_cast<int>(it->second.value)] = r.GetAdjustedRealTime() / 1000.0;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nGoals\n");
        if (g_frameMs.count(500))
            std::printf("  frame with 500 lipsticks: %.3f ms (goal <= 1 ms)\n", g_frameMs[500]);
        if (g_frameMs.count(50) && g_frameMs.count(500) && g_frameMs[50] > 0)
            std::printf("  growth 50 -> 500: %.1fx for 10x the chain (linear is 10x or less)\n", g_frameMs[500] / g_frameMs[50]);
        // The cost a lipstick adds, early and late: equal figures mean the growth is linear.
        if (g_frameMs.count(50) && g_frameMs.count(100) && g_frameMs.count(250) && g_frameMs.count(500))
            std::printf("  per added lipstick: %.2f us from 50 to 100, %.2f us from 250 to 500\n",
                        (g_frameMs[100] - g_frameMs[50]) * 1000.0 / 50.0, (g_frameMs[500] - g_frameMs[250]) * 1000.0 / 250.0);
        std::printf("  whole level 1: %.0fx real time (goal >= 50x)\n", g_realtime);
    }
};

}  // namespace
}  // namespace lip

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    lip::Summary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
