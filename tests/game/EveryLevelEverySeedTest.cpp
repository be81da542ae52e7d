#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "game/GameData.h"
#include "platform/core/SettingsStore.h"
#include "support/GameProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSeeds = 20;
// Levels 1 to this are the shipped cycle; LevelContentTest checks the scene holds exactly these.
constexpr int kShippedLevels = 20;

struct SeedRun {
    int starts = 0;          // start events of the level: a retry after a death starts it again
    bool completed = false;  // its complete event
    std::string failure;     // why the run could not be judged, empty when it could
};

// The shipped game, headless on autoplay from a fresh user folder whose saved progress points at the level, as a
// new player whose game had reached it would start. The seed moves the splash, the consent page and the ad pacing,
// and so the frame the level starts on. Stopped as soon as the level completes.
SeedRun PlayLevelWithSeed(int level, int seed) {
    SeedRun run;
    const fs::path dir = fs::temp_directory_path() / ("lipstick-seeds-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(level) + "-" + std::to_string(seed));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        auto store = lip::SettingsStore::OpenFile(dir / "settings.db");
        store->SetInt(lip::GameKeys::Level, level);
        store->SetInt(lip::GameKeys::GlobalLevel, level);
    }
    // A run lasts at most a minute, but a face takes its lipsticks one at a time, half a second each, and the
    // autopilot brings it a line of up to 200: the frame cap only bounds a run gone wrong.
    const pid_t pid = lip::test::SpawnGame({"--headless", "--autoplay", "--seed", std::to_string(seed), "--frames",
                                            std::to_string(60 * 300), "--user-dir", dir.string()},
                                           dir / "terminal.txt");
    if (pid <= 0) {
        run.failure = "the game could not be started";
        return run;
    }
    const fs::path analytics = dir / "analytics.jsonl";
    int status = 0;
    bool exited = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    auto judge = [&] {
        run.starts = 0;
        run.completed = false;
        for (const auto& e : lip::test::ProgressionEvents(analytics)) {
            if (e.globalLevel != level) continue;
            run.starts += e.status == "start";
            run.completed |= e.status == "complete";
        }
    };
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        judge();
        if (run.completed || run.starts > 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!exited) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    judge();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream in(dir / "terminal.txt");
        std::stringstream text;
        text << in.rdbuf();
        run.failure = "the game failed, status " + std::to_string(status) + ":\n" + text.str();
    }
    fs::remove_all(dir);
    return run;
}

// One row per level: every seed plays it through without a death and completes it.
class EveryLevelEverySeedTest : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevelEverySeedTest, AutopilotCompletesTheLevelAliveOnEverySeed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "400 headless plays take too long under the sanitizer; the default build plays them";
#endif
    const int level = GetParam();
    for (int seed = 1; seed <= kSeeds; ++seed) {
        const SeedRun run = PlayLevelWithSeed(level, seed);
        EXPECT_TRUE(run.failure.empty()) << "seed " << seed << ": " << run.failure;
        EXPECT_EQ(run.starts, 1) << "seed " << seed << ": the level was started again after a death";
        EXPECT_TRUE(run.completed) << "seed " << seed << ": the level did not complete";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelEverySeedTest, ::testing::Range(1, kShippedLevels + 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
