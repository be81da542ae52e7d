#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/SettingsStore.h"
#include "support/GameProcess.h"

namespace {

namespace fs = std::filesystem;

long RssKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// The global level numbers of the "complete" progression events written so far, in file order.
std::vector<int> CompletedLevels(const fs::path& analytics) {
    std::vector<int> levels;
    for (const auto& e : lip::test::ProgressionEvents(analytics))
        if (e.status == "complete") levels.push_back(e.globalLevel);
    return levels;
}

// The shipped cycle: levels 1 to 20, then 6 to 20 again and again (the scene's "repeatFromLevel").
constexpr int kShippedLevels = 20;
constexpr int kRepeatFrom = 6;

// The level saved after the given number of completions from a fresh start.
int SavedLevelAfter(int completions) {
    if (completions < kShippedLevels) return completions + 1;
    return kRepeatFrom + (completions - kShippedLevels) % (kShippedLevels - kRepeatFrom + 1);
}

// Error lines of the game's log file, less the ones the game writes by design: "removetime" marks a carried
// lipstick lost to a hurdle or a wall.
std::vector<std::string> UnexpectedErrors(const fs::path& logFile) {
    std::vector<std::string> errors;
    std::ifstream in(logFile);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("error: ", 0) == 0 && line != "error: removetime") errors.push_back(line);
    return errors;
}

// The shipped game on autoplay, headless, in one process through every level twice (40 levels): no level may lock
// up, progress rises by exactly one level per completed level and follows the cycle, the log holds no error, and
// memory stays flat once the first levels have warmed the caches and pools up. The run is counted (--frames), so
// it goes as fast as the machine allows.
TEST(SoakTest, EveryLevelTwiceInOneProcessKeepsProgressRisingTheLogCleanAndMemoryFlat) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's quarantine makes resident memory grow by design; the default build measures it";
#endif
    const fs::path dir = fs::temp_directory_path() / ("lipstick-soak-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The game's own log is in the user folder; its terminal echo would only bury the test's output.
    const pid_t pid = lip::test::SpawnGame(
        {"--headless", "--autoplay", "--seed", "1", "--frames", "600000", "--user-dir", dir.string(), "--dump",
         (dir / "dump.json").string()},
        dir / "terminal.txt");
    ASSERT_GT(pid, 0);

    constexpr size_t kLevels = 2 * kShippedLevels;
    long rssAfterFifth = -1, rssAfterLast = -1;
    size_t done = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    int status = 0;
    bool exited = false;
    while (done < kLevels && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        done = CompletedLevels(dir / "analytics.jsonl").size();
        if (done >= 5 && rssAfterFifth < 0) rssAfterFifth = RssKiB(pid);
        if (done >= kLevels) rssAfterLast = RssKiB(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!exited) {
        kill(pid, SIGTERM);  // the game finishes its frame and exits normally
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game failed, status " << status;

    const std::vector<int> levels = CompletedLevels(dir / "analytics.jsonl");
    ASSERT_GE(levels.size(), kLevels) << "progress stopped after " << levels.size() << " levels";
    for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(levels[i], static_cast<int>(i) + 1) << "completion " << i;
    {
        auto store = lip::SettingsStore::OpenFile(dir / "settings.db");
        EXPECT_EQ(store->GetInt("GlobalLevel"), static_cast<int>(levels.size()) + 1);
    }
    // The final dump tells the same story: the global count went up once a level, and the saved level is where
    // the cycle stands (one past the last level until the next start turns it back to the repeat level).
    {
        std::ifstream in(dir / "dump.json");
        const auto dump = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
        ASSERT_TRUE(dump.is_object() && dump["prefs"].is_object()) << "no final dump";
        const int completions = static_cast<int>(levels.size());
        EXPECT_EQ(dump["prefs"].value("GlobalLevel", -1), completions + 1);
        const int saved = dump["prefs"].value("Level", -1);
        const int expected = SavedLevelAfter(completions);
        if (expected == kRepeatFrom)
            EXPECT_TRUE(saved == kRepeatFrom || saved == kShippedLevels + 1) << "saved level " << saved;
        else
            EXPECT_EQ(saved, expected) << "after " << completions << " levels";
    }
    for (const std::string& line : UnexpectedErrors(dir / "logs" / "lipstick.log")) ADD_FAILURE() << line;

    ASSERT_GT(rssAfterFifth, 0);
    ASSERT_GT(rssAfterLast, 0);
    RecordProperty("rss_after_fifth_kib", static_cast<int>(rssAfterFifth));
    RecordProperty("rss_after_last_kib", static_cast<int>(rssAfterLast));
    std::cout << "resident memory: " << rssAfterFifth << " KiB after level 5, " << rssAfterLast << " KiB after level "
              << kLevels << "\n";
    EXPECT_LE(std::abs(rssAfterLast - rssAfterFifth), rssAfterFifth / 10)
        << "resident memory went from " << rssAfterFifth << " KiB after level 5 to " << rssAfterLast << " KiB after level "
        << kLevels;
    fs::remove_all(dir);
}

}  // namespace
