// How the loaders of outside data grow with hostile sizes. Each case runs at n and at 4n in the same run; the
// summary prints the growth (about 4 when linear, 16 when quadratic) and, for the reader, the ratio to the JSON
// library's own parsers on the same text.
//   SceneMembers   check a scene file whose one object has n members (all of them unknown, so n errors)
//   DumpPrefs      write the dump of a store holding n prefs
//   InputDescending  parse an input script of n events in descending frame order
//   Reader         our reader, the library's ordered parser and its plain (tree-map) parser on an n-member object
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/input/InputScript.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/scene/StateDump.h"

namespace lip {
namespace {

using Clock = std::chrono::steady_clock;

std::map<std::string, double>& Seconds() {
    static std::map<std::string, double> s;
    return s;
}

template <class Fn>
void Measure(benchmark::State& state, const std::string& key, Fn&& fn) {
    double total = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        fn();
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
    }
    Seconds()[key] = total / static_cast<double>(state.iterations());
}

std::string Members(int n) {
    std::string s = "{";
    for (int i = 0; i < n; ++i) s += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
    return s + "}";
}

void BM_SceneMembers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto file = std::filesystem::temp_directory_path() / ("lipstick-loader-bench-" + std::to_string(::getpid()) + ".json");
    std::ofstream(file, std::ios::trunc) << R"({"objects": [{"name": "A", )" + Members(n).substr(1) + "]}";
    Engine engine;
    Measure(state, "SceneMembers/" + std::to_string(n), [&] { benchmark::DoNotOptimize(engine.scenes().Check(file, false)); });
    std::filesystem::remove(file);
}
BENCHMARK(BM_SceneMembers)->Arg(50000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DumpPrefs(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto store = SettingsStore::InMemory();
    for (int i = 0; i < n; ++i) store->SetInt("key" + std::to_string(i), i);
    Engine engine;
    engine.UseSettingsStore(store.get());
    Measure(state, "DumpPrefs/" + std::to_string(n),
            [&] { benchmark::DoNotOptimize(StateDumpText(DumpState(engine, {}))); });
}
BENCHMARK(BM_DumpPrefs)->Arg(50000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_InputDescending(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string text = R"({"events": [)";
    for (int f = n; f >= 1; --f)
        text += R"({"frame": )" + std::to_string(f) + R"(, "pointer": "move", "x": 1, "y": 2})" + (f > 1 ? "," : "]}");
    Measure(state, "InputDescending/" + std::to_string(n),
            [&] { benchmark::DoNotOptimize(InputScript::Parse(text, "bench.json", nullptr)); });
}
BENCHMARK(BM_InputDescending)->Arg(50000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Reader(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int which = static_cast<int>(state.range(1));
    const std::string text = Members(n);
    static const char* const kNames[] = {"ours", "ordered", "plain"};
    Measure(state, std::string("Reader/") + kNames[which] + "/" + std::to_string(n), [&] {
        if (which == 0) benchmark::DoNotOptimize(ParseJsonText(text, nullptr));
        else if (which == 1) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
        else benchmark::DoNotOptimize(nlohmann::json::parse(text));
    });
}
BENCHMARK(BM_Reader)->Args({5000, 0})->Args({20000, 0})->Args({5000, 1})->Args({20000, 1})->Args({20000, 2})
    ->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintSummary() {
    auto& s = Seconds();
    auto growth = [&](const char* name, int n) {
        std::string a = std::string(name) + "/" + std::to_string(n), b = std::string(name) + "/" + std::to_string(4 * n);
        if (s.count(a) && s.count(b) && s[a] > 0)
            std::printf("  %-16s %7.1f ms at %d, %7.1f ms at %d: growth x%.1f (linear ~4, quadratic ~16)\n", name,
                        s[a] * 1e3, n, s[b] * 1e3, 4 * n, s[b] / s[a]);
    };
    std::printf("\nGrowth from n to 4n\n");
    growth("SceneMembers", 50000);
    growth("DumpPrefs", 50000);
    growth("InputDescending", 50000);
    growth("Reader/ours", 5000);
    growth("Reader/ordered", 5000);
    if (s.count("Reader/ours/20000") && s.count("Reader/ordered/20000") && s.count("Reader/plain/20000"))
        std::printf("  reader at 20,000 members: %.2fx the library's ordered parser, %.2fx its plain parser\n",
                    s["Reader/ours/20000"] / s["Reader/ordered/20000"], s["Reader/ours/20000"] / s["Reader/plain/20000"]);
}

}  // namespace
}  // namespace lip

int main(int argc, char** argv) {
    lip::Log::SetEchoToStderr(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    lip::PrintSummary();
    return 0;
}
