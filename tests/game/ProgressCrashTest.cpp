#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "support/GameProcess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string IntegrityCheck(const fs::path& db) {
    sqlite3* raw = nullptr;
    std::string verdict = "<cannot open>";
    if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(raw);
    return verdict;
}

int HighestStartedLevel(const fs::path& analytics) {
    int highest = 0;
    for (const auto& e : lip::test::ProgressionEvents(analytics))
        if (e.status == "start") highest = std::max(highest, e.globalLevel);
    return highest;
}

// The shipped game, playing itself headless and as fast as it can, killed with SIGKILL again and again on one
// user folder. A level's "start" event is written after the game read that level from the store, so the store
// must never hold less: progress that was shown is never lost. Half the rounds are killed at a random moment of
// the first second (start-up, the store's open, the first level); the others once a level has been completed
// and saved, at a random moment of the writes that follow (coins landing, the next level's start). Every round
// the file must pass SQLite's integrity check and open without a warning.
TEST(ProgressCrashTest, KilledGameNeverLosesShownProgress) {
#if defined(__SANITIZE_ADDRESS__)
    const int rounds = 20;  // each round is several times slower here
#else
    const int rounds = 40;
#endif
    const fs::path dir = fs::temp_directory_path() / ("lipstick-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path db = dir / "settings.db", analytics = dir / "analytics.jsonl";
    const unsigned seed = 20261225;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> earlyMs(50, 1000), afterSaveMs(0, 400);

    int shown = 0, stored = 1, roundsThatSaved = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        const int storedBefore = stored;
        const pid_t pid = lip::test::SpawnGame({"--headless", "--autoplay", "--seed", std::to_string(round + 1),
                                                "--frames", "100000000", "--user-dir", dir.string()},
                                               dir / "terminal.txt");
        ASSERT_GT(pid, 0);
        if (round % 2 == 1) {
            // Until the level after the stored one has started, so a completed level was saved; then a little more.
            auto deadline = Clock::now() + std::chrono::seconds(60);
            while (HighestStartedLevel(analytics) <= storedBefore && Clock::now() < deadline) {
                int status = 0;
                ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the game ended early, status " << status;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            ASSERT_GT(HighestStartedLevel(analytics), storedBefore) << "no level was completed in a minute";
            std::this_thread::sleep_for(std::chrono::milliseconds(afterSaveMs(rng)));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(earlyMs(rng)));
        }
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the game ended by itself, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

        if (!fs::exists(db)) continue;  // killed before the store was created
        ASSERT_EQ(IntegrityCheck(db), "ok");
        lip::LogCapture log;
        const bool echo = lip::Log::EchoToStderr();
        lip::Log::SetEchoToStderr(false);
        auto store = lip::SettingsStore::OpenFile(db);
        lip::Log::SetEchoToStderr(echo);
        ASSERT_TRUE(store->IsPersistent());
        EXPECT_EQ(log.Count(lip::LogLevel::Warning, ""), 0) << log.Lines().front().text;
        EXPECT_EQ(log.Count(lip::LogLevel::Error, ""), 0) << log.Lines().front().text;
        shown = std::max(shown, HighestStartedLevel(analytics));
        stored = store->GetInt("GlobalLevel", 1);
        EXPECT_GE(stored, shown) << "level " << shown << " was shown, the store holds " << stored;
        if (stored > storedBefore) ++roundsThatSaved;
    }
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
    EXPECT_GE(roundsThatSaved, rounds / 2);
    RecordProperty("rounds_that_saved", roundsThatSaved);
    std::cout << roundsThatSaved << " of " << rounds << " rounds saved a level before the kill; level " << stored
              << " reached\n";
    fs::remove_all(dir);
}

}  // namespace
