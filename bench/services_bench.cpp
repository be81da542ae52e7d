// Services costs, measured against a reference in the same run:
//   SettingsAnswer/N  a settings answer whose row has N members, through the game's whole answer path (join,
//                     bracket strip, parse, typed read), against the JSON library's own parse of the same text
//                     into its sorted-map document. The ratio stays flat as N grows: the path is linear, where
//                     the member-order document used to make it quadratic (22,000 members took 1.1 s).
#include <benchmark/benchmark.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "services/VexoSettings.h"

namespace lip {
namespace {

using Clock = std::chrono::steady_clock;

std::string WideAnswer(int members) {
    std::string answer = R"([{"adsVisibility":1,"delayInAds":8)";
    for (int i = 0; i < members; ++i) answer += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
    return answer + "}]";
}

void BM_SettingsAnswer(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    const std::string answer = WideAnswer(members);
    const std::string joined = R"({"basicSettings":)" + answer + "}";
    double oursNs = 0, libraryNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        VexoBasicGameSettings into;
        std::string error;
        bool ok = VexoSettings::ParseAnswer(R"({"basicSettings":)", answer, into, &error);
        auto t1 = Clock::now();
        auto plain = nlohmann::json::parse(joined);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(plain);
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        libraryNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms_ours"] = oursNs / n * 1e-6;
    state.counters["ns_per_member"] = oursNs / n / members;
    state.counters["ratio_to_library"] = oursNs / libraryNs;
}
BENCHMARK(BM_SettingsAnswer)->Arg(2200)->Arg(22000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lip

BENCHMARK_MAIN();
