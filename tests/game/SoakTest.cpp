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

// The shipped game on autoplay, headless, in one process for 40 levels and more: no level may lock up, progress
// rises by exactly one level per completed level, and memory stays flat once the first levels have warmed the
// caches and pools up. The run is counted (--frames), so it goes as fast as the machine allows: about 20 s here.
TEST(SoakTest, FortyLevelsInOneProcessKeepProgressRisingAndMemoryFlat) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's quarantine makes resident memory grow by design; the default build measures it";
#endif
    const fs::path dir = fs::temp_directory_path() / ("lipstick-soak-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The game's own log is in the user folder; its terminal echo would only bury the test's output.
    const pid_t pid = lip::test::SpawnGame(
        {"--headless", "--autoplay", "--seed", "1", "--frames", "600000", "--user-dir", dir.string()},
        dir / "terminal.txt");
    ASSERT_GT(pid, 0);

    constexpr size_t kLevels = 40;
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
