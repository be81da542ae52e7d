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
// on this thread, so the window figure holds some of the driver's work as well as ours. A third side takes that out:
//   LevelFrame/L/2  the window frames again, with every GL entry point the renderer calls wrapped to add up the time
//                   spent inside it (wall time by the time-stamp counter, a few nanoseconds a call); each frame's
//                   CPU time less that is our side of the driver. The GUI library's backend loads its own GL entry
//                   points, which stay unwrapped, so its driver time still counts as ours.
// The summary names the busiest level (the dearest window frame) and checks it against the goals: at most 3x the
// headless frame, at most 0.5 ms a frame, for the whole window frame and for our side of the driver.
// `--levels=7,9` measures only those levels, and skips the untimed passes of the others, so a profile of the run
// holds little else than their frames. On a shared machine one run's figures move by half from one side to the next;
//     --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// plays every side three times in a shuffled order, and the summary takes each figure's median over the three.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <x86intrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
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

// Time-stamp counter ticks spent inside wrapped GL calls.
uint64_t g_driverTicks = 0;

// Puts a counting wrapper in the loader's pointer for one GL entry point, and takes it out again. The wrapper calls
// the driver's own function, asked for by name, so the loader's first-call stub never runs and never rewrites it.
template <auto& P, typename Fn = std::remove_reference_t<decltype(P)>>
struct TimedGl;
template <auto& P, typename R, typename... A>
struct TimedGl<P, R (*)(A...)> {
    static inline R (*real)(A...) = nullptr;
    static inline R (*saved)(A...) = nullptr;
    static R Call(A... a) {
        const uint64_t t0 = __rdtsc();
        if constexpr (std::is_void_v<R>) {
            real(a...);
            g_driverTicks += __rdtsc() - t0;
        } else {
            R r = real(a...);
            g_driverTicks += __rdtsc() - t0;
            return r;
        }
    }
    static void Install(const char* name) {
        real = reinterpret_cast<R (*)(A...)>(SDL_GL_GetProcAddress(name));
        if (!real) return;
        saved = P;
        P = &Call;
    }
    static void Remove() {
        if (real) P = saved;
    }
};

// Every GL entry point the renderer calls in a frame, and the ones it calls now and then.
#define LIP_TIMED_GL_LIST(X)                                                                                           \
    X(glActiveTexture) X(glBindBuffer) X(glBindTexture) X(glBindVertexArray) X(glBindVertexBuffer) X(glBlendFunc)      \
    X(glBufferData) X(glBufferSubData) X(glClear) X(glClearColor) X(glClientWaitSync) X(glCullFace)                    \
    X(glDeleteBuffers) X(glDeleteSync) X(glDeleteTextures) X(glDeleteVertexArrays) X(glDepthFunc) X(glDepthMask)       \
    X(glDisable) X(glDrawArrays) X(glDrawElementsInstanced) X(glEnable) X(glEnableVertexAttribArray) X(glFenceSync)    \
    X(glFrontFace) X(glGenBuffers) X(glGenTextures) X(glGenVertexArrays) X(glGenerateMipmap) X(glMapBufferRange)       \
    X(glPixelStorei) X(glPolygonOffset) X(glTexImage2D) X(glTexParameteri) X(glTexSubImage2D) X(glUniform1i)           \
    X(glUniform2f) X(glUniform3f) X(glUniform4f) X(glUniformMatrix4fv) X(glUnmapBuffer) X(glUseProgram)                \
    X(glVertexAttrib3f) X(glVertexAttrib4f) X(glVertexAttribBinding) X(glVertexAttribDivisor)                          \
    X(glVertexAttribFormat) X(glVertexAttribPointer) X(glVertexBindingDivisor) X(glViewport)

void InstallGlTimers() {
#define LIP_INSTALL(name) TimedGl<epoxy_##name>::Install(#name);
    LIP_TIMED_GL_LIST(LIP_INSTALL)
#undef LIP_INSTALL
}
void RemoveGlTimers() {
#define LIP_REMOVE(name) TimedGl<epoxy_##name>::Remove();
    LIP_TIMED_GL_LIST(LIP_REMOVE)
#undef LIP_REMOVE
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
// By level, then 0 headless, 1 window and 2 our side of the driver in the window; one entry per repetition.
std::map<int, std::map<int, std::vector<Result>>> g_results;

double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}
// The repetitions of one side as one: each figure the median over them. A side whose runs ended apart reads as
// differing, through its frames or end place.
Result Combined(const std::vector<Result>& runs) {
    Result r = runs.front();
    std::vector<double> means, medians;
    for (const Result& x : runs) {
        means.push_back(x.frameMs);
        medians.push_back(x.medianMs);
        if (x.frames != r.frames || std::abs(x.endZ - r.endZ) >= 0.01f) r.frames = -1;
    }
    r.frameMs = MedianOf(means);
    r.medianMs = MedianOf(medians);
    return r;
}

void LevelFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const int side = static_cast<int>(state.range(1));
    const bool window = side != 0, ourSide = side == 2;
    Play play(level, window);
    if (!play.error.empty()) {
        state.SkipWithError(play.error.c_str());
        return;
    }
    if (ourSide) InstallGlTimers();
    int done = 0;
    std::vector<double> times;     // CPU seconds per frame
    std::vector<uint64_t> inside;  // on our side: counter ticks inside the driver per frame
    times.reserve(static_cast<size_t>(state.max_iterations));
    inside.reserve(ourSide ? times.capacity() : 0);
    const uint64_t tscStart = __rdtsc();
    const auto wallStart = std::chrono::steady_clock::now();
    long long sorts = 0;  // cameras that sorted their draws anew, over all frames
    for (auto _ : state) {
        const uint64_t inside0 = g_driverTicks;
        const double t0 = ThreadCpuSeconds();
        play.Frame();
        const double t = ThreadCpuSeconds() - t0;
        state.SetIterationTime(t);
        times.push_back(t);
        if (ourSide) inside.push_back(g_driverTicks - inside0);
        ++done;
        if (window) sorts += play.session->renderer().stats().orderSorts;
        play.Present();
    }
    if (ourSide) {
        RemoveGlTimers();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const double secondsPerTick = wall / double(std::max<uint64_t>(__rdtsc() - tscStart, 1));
        for (size_t i = 0; i < times.size(); ++i)
            times[i] = std::max(0.0, times[i] - double(inside[i]) * secondsPerTick);
    }
    if (done == 0) return;
    double cpu = 0;
    for (double t : times) cpu += t;
    Result& r = g_results[level][side].emplace_back();
    r.frameMs = cpu * 1000.0 / done;
    std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2), times.end());
    r.medianMs = times[times.size() / 2] * 1000.0;
    r.endZ = play.RunnerZ();
    r.frames = done;
    if (window) {
        state.counters["draws"] = play.session->renderer().stats().drawCalls;
        state.counters["objects"] = play.session->renderer().stats().objects;
        state.counters["texts"] = play.session->renderer().stats().texts;
        state.counters["sorts"] = benchmark::Counter(static_cast<double>(sorts) / done);
    }
}

class Summary : public benchmark::ConsoleReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nWindow frame against headless frame, CPU time per frame of the main thread\n");
        std::map<int, std::map<int, Result>> results;
        size_t repetitions = 0;
        for (const auto& [level, sides] : g_results)
            for (const auto& [side, runs] : sides) {
                results[level][side] = Combined(runs);
                repetitions = std::max(repetitions, runs.size());
            }
        if (repetitions > 1)
            std::printf("  (%zu repetitions of each side; every figure is the median of its repetitions' figures)\n",
                        repetitions);
        int busiest = -1;
        for (const auto& [level, sides] : results) {
            if (!sides.count(0) || !sides.count(1)) continue;
            const Result &h = sides.at(0), &w = sides.at(1);
            const bool same = h.frames == w.frames && std::abs(h.endZ - w.endZ) < 0.01f;
            std::printf("  level %d: %d frames, headless %.3f ms, window %.3f ms, ratio %.2fx (medians %.3f, %.3f ms, "
                        "%.2fx)%s\n",
                        level, h.frames, h.frameMs, w.frameMs, Ratio(w.frameMs, h.frameMs), h.medianMs, w.medianMs,
                        Ratio(w.medianMs, h.medianMs), same ? "" : "  (the runs differ: the runner ended elsewhere)");
            if (sides.count(2)) {
                const Result& o = sides.at(2);
                std::printf("           our side of the driver %.3f ms, ratio %.2fx (median %.3f ms, %.2fx)%s\n",
                            o.frameMs, Ratio(o.frameMs, h.frameMs), o.medianMs, Ratio(o.medianMs, h.medianMs),
                            o.frames == h.frames && std::abs(o.endZ - h.endZ) < 0.01f ? "" : "  (this run differs)");
            }
            if (busiest < 0 || w.frameMs > results[busiest][1].frameMs) busiest = level;
        }
        if (busiest < 0) {
            std::printf("  no level was measured on both sides\n");
            return;
        }
        auto& sides = results[busiest];
        const Result &h = sides[0], &w = sides[1];
        std::printf("\nGoals, on the busiest level (%d)\n", busiest);
        std::printf("  window frame / headless frame: %.2fx (goal <= 3x)\n", Ratio(w.frameMs, h.frameMs));
        std::printf("  window frame: %.3f ms (goal <= 0.5 ms)\n", w.frameMs);
        std::printf("  by medians: %.2fx, %.3f ms\n", Ratio(w.medianMs, h.medianMs), w.medianMs);
        if (sides.count(2)) {
            const Result& o = sides[2];
            std::printf("  our side of the driver: %.2fx, %.3f ms; by medians %.2fx, %.3f ms\n",
                        Ratio(o.frameMs, h.frameMs), o.frameMs, Ratio(o.medianMs, h.medianMs), o.medianMs);
        }
    }

private:
    static double Ratio(double a, double b) { return b > 0 ? a / b : 0.0; }
};

// Registers the three sides of every level the Game scene holds (level 0 stands in for level 1 and is left out), each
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
        for (int side = 0; side <= 2; ++side)
            benchmark::RegisterBenchmark("LevelFrame", LevelFrame)
                ->Args({level, side})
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
