// Engine core costs, each measured against a reference in the same run so the figures hold on a noisy machine:
//   FrameStep      Update components vs a flat loop doing the same vector update (ratio, ns per Update)
//   WaitingRoutines  routines parked on a long wait vs the same engine without them (ns per routine per frame)
//   SceneLoad      a generated 5,000-object scene file (ms per load)
//   HeadlessStart  the game binary, headless, to its first frame and exit (ms, peak RSS)
// A summary with the goals follows the table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "platform/scene/SceneLibrary.h"

extern char** environ;

namespace lip {
namespace {

using Clock = std::chrono::steady_clock;

double NsSince(Clock::time_point t0) { return std::chrono::duration<double, std::nano>(Clock::now() - t0).count(); }

std::filesystem::path& TempDir() {
    static std::filesystem::path dir;
    if (dir.empty()) {
        dir = std::filesystem::temp_directory_path() / ("lipstick-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    return dir;
}

std::filesystem::path WriteTemp(const std::string& name, const std::string& text) {
    auto p = TempDir() / name;
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    return p;
}

const std::string kEmptyScene = R"({"name":"Empty","objects":[]})";

// The last figures of each benchmark, for the summary.
std::map<std::string, std::map<std::string, double>>& Results() {
    static std::map<std::string, std::map<std::string, double>> r;
    return r;
}
void Record(benchmark::State& state, const std::string& key, const std::map<std::string, double>& figures) {
    for (auto& [k, v] : figures) {
        state.counters[k] = v;
        Results()[key][k] = v;
    }
}

// ---- frame step ----

struct Body {
    Vector3 position;
    Vector3 velocity;
};

// The smallest useful per-object behaviour: what game code writes in Update.
class Mover : public Component {
public:
    Body body;
    void Update() override { body.position += body.velocity * Time::deltaTime(); }
};

// The same work as every Mover's Update, as a game would write it without components.
[[gnu::noinline]] void FlatPass(std::vector<Body>& bodies, float dt) {
    for (Body& b : bodies) b.position += b.velocity * dt;
    benchmark::ClobberMemory();
}

Vector3 VelocityOf(int i) { return {0.001f * float(i % 7), 0.5f, 1.0f + 0.01f * float(i % 13)}; }

// One iteration runs enough frames of each side to cover ~10,000 updates, so clock reads stay out of the figures.
void BM_FrameStep(benchmark::State& state) {
    const int n = int(state.range(0));
    const int frames = std::max(1, 10000 / n);
    Engine engine;
    std::vector<Mover*> movers;
    for (int i = 0; i < n; ++i) {
        movers.push_back(engine.world().CreateObject("Mover " + std::to_string(i))->AddComponent<Mover>());
        movers.back()->body.velocity = VelocityOf(i);
    }
    engine.Step();  // Start runs here; every later frame is Update only

    std::vector<Body> bodies(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) bodies[size_t(i)].velocity = VelocityOf(i);

    double engineNs = 0, flatNs = 0;
    int64_t totalFrames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int f = 0; f < frames; ++f) engine.Step();
        const double e = NsSince(t0);
        t0 = Clock::now();
        for (int f = 0; f < frames; ++f) FlatPass(bodies, engine.clock().deltaTime());
        flatNs += NsSince(t0);
        engineNs += e;
        totalFrames += frames;
        state.SetIterationTime(e * 1e-9);
    }
    // Both sides integrated the same velocities; the engine had one frame more.
    const float expected = bodies.back().position.z + movers.back()->body.velocity.z * engine.clock().deltaTime();
    if (std::abs(movers.back()->body.position.z - expected) > 1e-3f * std::max(1.0f, expected)) {
        state.SkipWithError("Update did not run once per frame");
        return;
    }
    const double updates = double(totalFrames) * n;
    state.SetItemsProcessed(int64_t(updates));
    Record(state, "FrameStep/" + std::to_string(n),
           {{"engine_ns_per_update", engineNs / updates},
            {"flat_ns_per_update", flatNs / updates},
            {"ratio", engineNs / flatNs}});
}
BENCHMARK(BM_FrameStep)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The fixed cost of a frame with nothing in it, for reading the small sizes above.
void BM_EmptyStep(benchmark::State& state) {
    Engine engine;
    engine.Step();
    for (auto _ : state) engine.Step();
}
BENCHMARK(BM_EmptyStep)->Unit(benchmark::kNanosecond);

// ---- waiting routines ----

class Waiter : public Component {};

Routine WaitLong() {
    for (;;) co_await WaitForSeconds(1e7);  // never comes due within a run
}

// Arguments: routines, components they are spread over. The baseline is the same engine before the routines start.
void BM_WaitingRoutines(benchmark::State& state) {
    const int routines = int(state.range(0));
    const int owners = int(state.range(1));
    Engine engine;
    std::vector<Waiter*> waiters;
    for (int i = 0; i < owners; ++i) waiters.push_back(engine.world().CreateObject("Waiter")->AddComponent<Waiter>());
    engine.Step();

    constexpr int kBaselineFrames = 2000;
    auto t0 = Clock::now();
    for (int f = 0; f < kBaselineFrames; ++f) engine.Step();
    const double baselineNs = NsSince(t0) / kBaselineFrames;

    for (int i = 0; i < routines; ++i) waiters[size_t(i % owners)]->StartRoutine(WaitLong());
    if (engine.routines().Count() != size_t(routines)) {
        state.SkipWithError("routines did not all start");
        return;
    }
    for (auto _ : state) engine.Step();
    if (engine.routines().Count() != size_t(routines)) {
        state.SkipWithError("routines ended during the run");
        return;
    }
    // Re-measure the frame with the routines outside the benchmark loop so both sides use the same clock.
    t0 = Clock::now();
    for (int f = 0; f < kBaselineFrames; ++f) engine.Step();
    const double withNs = NsSince(t0) / kBaselineFrames;
    Record(state, "WaitingRoutines/" + std::to_string(routines) + "/" + std::to_string(owners),
           {{"ns_per_routine", (withNs - baselineNs) / routines}, {"baseline_frame_ns", baselineNs}});
}
BENCHMARK(BM_WaitingRoutines)->Args({10000, 100})->Args({10000, 10000})->Unit(benchmark::kMicrosecond);

// ---- scene load ----

// A registered component with a few fields of common kinds and references to objects and components by id.
class BenchProp : public Component {
    LIP_COMPONENT(BenchProp, Component)
public:
    float speed = 1;
    int count = 0;
    std::string label;
    Vector3 offset;
    Ref<GameObject> target;
    Ref<BenchProp> peer;
    static void Describe(Fields<BenchProp>& f) {
        f.Field("speed", &BenchProp::speed)
            .Field("count", &BenchProp::count)
            .Field("label", &BenchProp::label)
            .Field("offset", &BenchProp::offset)
            .Field("target", &BenchProp::target)
            .Field("peer", &BenchProp::peer);
    }
};
LIP_REGISTER_COMPONENT(BenchProp)

constexpr int kRoots = 50, kChildren = 9, kGrandchildren = 10;
constexpr int kSceneObjects = kRoots * (1 + kChildren * (1 + kGrandchildren));  // 5,000
constexpr int kComponentIdBase = 100000;

// Three levels: 50 roots, each with 9 children of 10 leaves. Every other object points at another object, every
// fifth at another object's component; ids run in creation order, so some references point forward.
std::string MakeSceneText() {
    int nextId = 1;
    auto makeObject = [&](const std::string& name, Json children) {
        const int id = nextId++;
        Json comp = {{"type", "BenchProp"}, {"id", kComponentIdBase + id}, {"speed", 0.5 * (id % 10)},
                     {"count", id}, {"label", "prop " + std::to_string(id)},
                     {"offset", {0.1 * (id % 3), 0.2, -0.3}}};
        if (id % 2) comp["target"] = 1 + (id * 7919) % kSceneObjects;
        if (id % 5 == 0) comp["peer"] = kComponentIdBase + 1 + (id * 104729) % kSceneObjects;
        return Json{{"id", id},
                    {"name", name},
                    {"tag", id % 4 ? "Untagged" : "Pickup"},
                    {"layer", id % 8},
                    {"active", true},
                    {"transform",
                     {{"position", {float(id % 17), float(id % 5), float(id)}},
                      {"rotation", {0, float(id % 360), 0}},
                      {"scale", {1, 1, 1}}}},
                    {"components", Json::array({comp})},
                    {"children", std::move(children)}};
    };
    // Ids go depth first, parent before its children, as a hand-written file would number them.
    Json roots = Json::array();
    for (int r = 0; r < kRoots; ++r) {
        Json root = makeObject("Section " + std::to_string(r), Json::array());
        for (int c = 0; c < kChildren; ++c) {
            Json child = makeObject("Row " + std::to_string(c), Json::array());
            for (int g = 0; g < kGrandchildren; ++g)
                child["children"].push_back(makeObject("Item " + std::to_string(g), Json::array()));
            root["children"].push_back(std::move(child));
        }
        roots.push_back(std::move(root));
    }
    return Json{{"name", "Bench"}, {"objects", std::move(roots)}}.dump();
}

void BM_SceneLoad(benchmark::State& state) {
    const auto sceneFile = WriteTemp("bench-5000.json", MakeSceneText());
    const auto emptyFile = WriteTemp("empty.json", kEmptyScene);
    Engine engine;
    LogCapture log;
    double totalNs = 0;
    for (auto _ : state) {
        // Unloading the previous copy is not part of the load being measured.
        engine.LoadSceneFileNow(emptyFile);
        const auto t0 = Clock::now();
        const bool ok = engine.LoadSceneFileNow(sceneFile);
        const double ns = NsSince(t0);
        if (!ok || engine.world().activeScene().objectCount() != size_t(kSceneObjects)) {
            state.SkipWithError("the generated scene did not load whole");
            return;
        }
        totalNs += ns;
        state.SetIterationTime(ns * 1e-9);
    }
    for (auto& line : log.Lines())
        if (line.level != LogLevel::Info) {
            state.SkipWithError(("the generated scene logged: " + line.text).c_str());
            return;
        }
    // Where a load's time goes: reading the JSON, building and waking the objects, then freeing the document.
    constexpr int kSplitLoads = 3;
    double parseNs = 0, buildNs = 0, releaseNs = 0;
    for (int i = 0; i < kSplitLoads; ++i) {
        engine.LoadSceneFileNow(emptyFile);
        auto t0 = Clock::now();
        auto parsed = engine.scenes().Parse(sceneFile);
        parseNs += NsSince(t0);
        t0 = Clock::now();
        if (!parsed || !engine.scenes().Build(*parsed)) {
            state.SkipWithError("the generated scene did not build");
            return;
        }
        buildNs += NsSince(t0);
        t0 = Clock::now();
        parsed.reset();
        releaseNs += NsSince(t0);
    }
    state.SetLabel(std::to_string(std::filesystem::file_size(sceneFile) / 1024) + " KiB file");
    Record(state, "SceneLoad",
           {{"ms_per_load", totalNs / double(state.iterations()) * 1e-6},
            {"parse_ms", parseNs / kSplitLoads * 1e-6},
            {"build_ms", buildNs / kSplitLoads * 1e-6},
            {"release_ms", releaseNs / kSplitLoads * 1e-6}});
}
BENCHMARK(BM_SceneLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- headless start ----

// A child's ru_maxrss also counts the memory of the process it was spawned from (Linux carries the old image's
// high-water mark across exec), so the game is started from a small probe: this program re-run with kProbeFlag,
// which spawns the game, waits and writes "wall_ns maxrss_kib status" to stdout.
constexpr const char* kProbeFlag = "--lipstick-spawn-probe";

bool Spawn(const std::vector<std::string>& args, int stdoutFd, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
}

int RunProbe(int argc, char** argv) {
    std::vector<std::string> args(argv + 2, argv + argc);
    if (args.empty()) return 2;
    const auto t0 = Clock::now();
    pid_t pid;
    if (!Spawn(args, -1, pid)) return 3;
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) != pid) return 4;
    std::printf("%.0f %ld %d\n", NsSince(t0), long(ru.ru_maxrss), status);
    return 0;
}

struct ProbeResult {
    bool ok = false;
    double wallNs = 0;
    long maxRssKib = 0;
    int status = 0;
};

ProbeResult Probe(const std::vector<std::string>& command) {
    ProbeResult r;
    int fds[2];
    // Close-on-exec, so only the probe's stdout holds the write end and the read sees the end of its output.
    if (pipe2(fds, O_CLOEXEC) != 0) return r;
    std::vector<std::string> args = {"/proc/self/exe", kProbeFlag};
    args.insert(args.end(), command.begin(), command.end());
    pid_t pid;
    const bool spawned = Spawn(args, fds[1], pid);
    close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t got; spawned && (got = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(got));
    close(fds[0]);
    int status = 0;
    if (!spawned || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return r;
    r.ok = std::sscanf(out.c_str(), "%lf %ld %d", &r.wallNs, &r.maxRssKib, &r.status) == 3;
    return r;
}

// Argument 1: a fresh user folder each run (first launch: the store is created); 0: the same folder throughout.
void BM_HeadlessStart(benchmark::State& state) {
    const bool firstLaunch = state.range(0) != 0;
    const auto sceneFile = WriteTemp("empty.json", kEmptyScene);
    // What the probe itself leaves in every reading; a figure at this level says only "no more than this".
    const ProbeResult floor = Probe({"/bin/true"});
    double totalNs = 0;
    long peakKib = 0;
    int run = 0;
    for (auto _ : state) {
        auto userDir = TempDir() / ("user-" + std::to_string(firstLaunch ? run : 0));
        ++run;
        ProbeResult r = Probe({LIPSTICK_EXE, "--headless", "--frames", "1", "--scene-file", sceneFile.string(),
                               "--user-dir", userDir.string()});
        if (!r.ok || !WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) {
            state.SkipWithError("the headless game did not run cleanly");
            return;
        }
        totalNs += r.wallNs;
        peakKib = std::max(peakKib, r.maxRssKib);
        state.SetIterationTime(r.wallNs * 1e-9);
    }
    Record(state, firstLaunch ? "HeadlessStart/first" : "HeadlessStart/later",
           {{"start_ms", totalNs / double(state.iterations()) * 1e-6},
            {"peak_rss_mb", double(peakKib) / 1024.0},
            {"probe_floor_mb", double(floor.maxRssKib) / 1024.0}});
}
BENCHMARK(BM_HeadlessStart)->Arg(1)->Arg(0)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- summary ----

void PrintSummary() {
    auto& r = Results();
    auto get = [&](const std::string& bench, const std::string& key, double& out) {
        auto b = r.find(bench);
        if (b == r.end()) return false;
        auto k = b->second.find(key);
        if (k == b->second.end()) return false;
        out = k->second;
        return true;
    };
    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf("\nGoals\n");
    double v = 0, small = 0;
    if (get("FrameStep/10000", "ratio", v))
        std::printf("  frame step, 10,000 objects: %.2fx the flat loop (goal <= 3x): %s\n", v, verdict(v <= 3.0));
    if (get("FrameStep/100", "engine_ns_per_update", small) && get("FrameStep/10000", "engine_ns_per_update", v))
        std::printf("  frame step growth: %.2f ns/update at 100, %.2f at 10,000 (x%.2f; linear is ~1)\n", small, v,
                    v / small);
    for (const char* name : {"WaitingRoutines/10000/100", "WaitingRoutines/10000/10000"})
        if (get(name, "ns_per_routine", v))
            std::printf("  %s: %.1f ns per waiting routine per frame (goal <= 50): %s\n", name, v, verdict(v <= 50));
    if (get("SceneLoad", "ms_per_load", v))
        std::printf("  5,000-object scene load: %.1f ms (goal <= 100): %s\n", v, verdict(v <= 100));
    for (const char* name : {"HeadlessStart/first", "HeadlessStart/later"}) {
        if (get(name, "start_ms", v))
            std::printf("  %s: start %.1f ms (goal <= 150): %s\n", name, v, verdict(v <= 150));
        if (get(name, "peak_rss_mb", v))
            std::printf("  %s: peak RSS %.1f MB (goal <= 60): %s\n", name, v, verdict(v <= 60));
    }
}

}  // namespace
}  // namespace lip

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], lip::kProbeFlag) == 0) return lip::RunProbe(argc, argv);
    lip::Log::SetEchoToStderr(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    lip::PrintSummary();
    std::error_code ec;
    std::filesystem::remove_all(lip::TempDir(), ec);
    return 0;
}
