// The game's own CPU cost of a frame in the window, against the same frames headless, for every shipped level in
// one run. Needs a display: run it under xvfb-run with Mesa's no-op driver, which keeps the CPU side and drops the
// rendering:
//     xvfb-run -a -s "-screen 0 1280x1024x24" env GALLIUM_NOOP=1 build/default/bench/window_frame_bench
//   LevelFrame/L/0  headless: level L played by the autopilot from its tap to the level's completion (engine,
//                   physics, game code, animation, UI layout and events, routines, destroy queue)
//   LevelFrame/L/1  the same frames in a window: the same engine frame plus the window's event pump, the renderer
//                   gathering, sorting and submitting its draws, the UI canvases and the GUI pass. The swap and the
//                   wait for the driver (glFinish) stay outside the timed region.
// Both sides do the same game work: each is a fresh engine on the "Game" scene at level L, with the same seed, an
// empty in-memory store and the same 540 x 960 screen, stepped at the fixed 1/60 s for the same number of frames
// from the same start, with the same autopilot; the game reads no wall clock on the way, so physics, animation and
// UI run frame for frame alike. The summary checks that both runs end with the runner at the same place.
// Times are the main thread's CPU time per frame. Under the no-op driver the GL calls still run Mesa's front end
// on this thread, so the window figure holds a little of the driver's work as well as ours.
// The summary names the busiest level (the dearest window frame) and checks it against the goals: at most 3x the
// headless frame, at most 0.5 ms a frame.
// `--levels=7,9` measures only those levels, and skips the untimed passes of the others, so a profile of the run
// holds little else than their frames.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/Autopilot.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/app/WindowSession.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Transform.h"
#include "runner/Player.h"

namespace lip {
namespace {

constexpr uint32_t kSeed = 1;
constexpr int kScreenW = 540, kScreenH = 960;
// Ten simulated minutes: a level the autopilot has not finished by then is reported, not measured forever.
constexpr int kFrameCap = 36000;

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One engine on level `level` of the "Game" scene, headless or in a window.
struct Play {
    std::unique_ptr<SettingsStore> store = SettingsStore::InMemory();
    Engine engine;
    std::optional<WindowSession> session;
    Autopilot pilot;
    std::string error;

    Play(int level, bool window) {
        Log::SetEchoToStderr(false);
        engine.UseSettingsStore(store.get());
        if (window) {
            RunOptions o;
            o.noSound = true;
            o.width = kScreenW;
            o.height = kScreenH;
            session.emplace();
            if (!session->Start(engine, o)) {
                error = "no window (run under xvfb-run): " + session->error();
                return;
            }
        } else {
            Screen::SetSize(kScreenW, kScreenH);
        }
        Random::InitState(kSeed);
        GameData::SetLevel(level);
        if (!engine.LoadSceneNow("Game")) {
            error = "the Game scene did not load";
            return;
        }
        engine.beforeInput = [this](int64_t frame) { pilot.Apply(frame, engine.input()); };
    }

    void Frame() {
        if (session) {
            session->window().PumpEvents(engine);
            session->renderer().SetViewport(session->window().drawableWidth(), session->window().drawableHeight());
        }
        engine.Step();
    }
    void Present() {
        if (!session) return;
        glFinish();
        session->window().SwapBuffers();
    }
    float RunnerZ() const {
        GameManager* gm = GameManager::instance;
        return gm && gm->CurrentPlayer ? gm->CurrentPlayer->transform()->position().z : 0.0f;
    }
};

struct Result {
    double frameMs = 0;
    double medianMs = 0;  // steadier than the mean on a busy machine
    float endZ = 0;
    int frames = 0;
};
// By level, then 0 headless and 1 window.
std::map<int, std::map<int, Result>> g_results;

void LevelFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const bool window = state.range(1) != 0;
    Play play(level, window);
    if (!play.error.empty()) {
        state.SkipWithError(play.error.c_str());
        return;
    }
    double cpu = 0;
    int done = 0;
    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const double t0 = ThreadCpuSeconds();
        play.Frame();
        const double t = ThreadCpuSeconds() - t0;
        state.SetIterationTime(t);
        cpu += t;
        times.push_back(t);
        ++done;
        play.Present();
    }
    if (done == 0) return;
    Result& r = g_results[level][window ? 1 : 0];
    r.frameMs = cpu * 1000.0 / done;
    std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2), times.end());
    r.medianMs = times[times.size() / 2] * 1000.0;
    r.endZ = play.RunnerZ();
    r.frames = done;
    if (window) {
        state.counters["draws"] = play.session->renderer().stats().drawCalls;
        state.counters["objects"] = play.session->renderer().stats().objects;
    }
}

class Summary : public benchmark::ConsoleReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nWindow frame against headless frame, CPU time per frame of the main thread\n");
        int busiest = -1;
        for (const auto& [level, sides] : g_results) {
            if (!sides.count(0) || !sides.count(1)) continue;
            const Result &h = sides.at(0), &w = sides.at(1);
            const bool same = h.frames == w.frames && std::abs(h.endZ - w.endZ) < 0.01f;
            std::printf("  level %d: %d frames, headless %.3f ms, window %.3f ms, ratio %.2fx (medians %.3f, %.3f ms, "
                        "%.2fx)%s\n",
                        level, h.frames, h.frameMs, w.frameMs, h.frameMs > 0 ? w.frameMs / h.frameMs : 0.0, h.medianMs,
                        w.medianMs, h.medianMs > 0 ? w.medianMs / h.medianMs : 0.0,
                        same ? "" : "  (the runs differ: the runner ended elsewhere)");
            if (busiest < 0 || w.frameMs > g_results[busiest][1].frameMs) busiest = level;
        }
        if (busiest < 0) {
            std::printf("  no level was measured on both sides\n");
            return;
        }
        const Result &h = g_results[busiest][0], &w = g_results[busiest][1];
        std::printf("\nGoals, on the busiest level (%d)\n", busiest);
        std::printf("  window frame / headless frame: %.2fx (goal <= 3x)\n", h.frameMs > 0 ? w.frameMs / h.frameMs : 0.0);
        std::printf("  window frame: %.3f ms (goal <= 0.5 ms)\n", w.frameMs);
        std::printf("  by medians: %.2fx, %.3f ms\n", h.medianMs > 0 ? w.medianMs / h.medianMs : 0.0, w.medianMs);
    }
};

// Registers both sides of every level the Game scene holds (level 0 stands in for level 1 and is left out), each
// for the frames an untimed headless pass of that level takes from the start to its completion.
void RegisterLevels(const std::set<int>& only) {
    int levels = 0;
    {
        Play count(1, false);
        if (count.error.empty() && GameManager::instance) levels = static_cast<int>(GameManager::instance->levels.size());
    }
    for (int level = 1; level < levels; ++level) {
        if (!only.empty() && !only.count(level)) continue;
        int frames = 0;
        {
            Play pass(level, false);
            for (; frames < kFrameCap && GameData::GetLevel() == level; ++frames) pass.Frame();
            if (GameData::GetLevel() == level) {
                std::fprintf(stderr, "window_frame_bench: the autopilot did not finish level %d; left out\n", level);
                continue;
            }
        }
        for (int window = 0; window <= 1; ++window)
            benchmark::RegisterBenchmark("LevelFrame", LevelFrame)
                ->Args({level, window})
                ->Iterations(frames)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace
}  // namespace lip

int main(int argc, char** argv) {
    // Mesa's no-op driver corrupts the heap under its threaded context (src/platform/render/README.md); without the
    // threaded context it is sound, and the GL calls' front end then runs on this thread, where it is timed.
    const char* noop = std::getenv("GALLIUM_NOOP");
    if (noop && std::string(noop) != "0" && !std::getenv("GALLIUM_THREAD")) setenv("GALLIUM_THREAD", "0", 0);
    std::set<int> only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--levels=", 0) != 0) continue;
        for (size_t at = 9; at < a.size();) {
            const size_t comma = std::min(a.find(',', at), a.size());
            only.insert(std::atoi(a.substr(at, comma - at).c_str()));
            at = comma + 1;
        }
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        --i;
    }
    benchmark::Initialize(&argc, argv);
    lip::RegisterLevels(only);
    lip::Summary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
