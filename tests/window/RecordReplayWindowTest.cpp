// A windowed session driven through SDL's event queue, with uneven frame times and a focus change, recorded under
// Xvfb and replayed headless.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// Returns the exit code with stdout and stderr merged. The code is -1 when the pipe can't be
// opened or the command did not exit normally, for example when a signal ended it.
std::pair<int, std::string> Shell(const std::string& cmd) {
    std::string out;
    FILE* pipe = popen((cmd + " 2>&1").c_str(), "r");
    if (!pipe) return {-1, out};
    char buf[4096];
    while (fgets(buf, sizeof buf, pipe)) out += buf;
    // Called once the output is read to its end; it waits for the command and yields its status.
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(RecordReplayWindow, AWindowedSessionReplaysHeadlessToItsDigest) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed; the window tests need a display server";
    fs::path dir = fs::path(testing::TempDir()) / ("lipstick-window-replay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path rec = dir / "window.rec";
    std::pair<int, std::string> recorded;
    // Parallel test runs can race for a display number; xvfb-run then fails before the probe starts.
    for (int attempt = 0; attempt < 3; ++attempt) {
        recorded = Shell("ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1024x24' " +
                         std::string(LIPSTICK_TOOL_RECORD_PROBE) + " " + rec.string() + " " + (dir / "user").string());
        // Only a failure of xvfb-run itself is retried. A failure of the probe leaves the loop and
        // is reported by the assertion below.
        if (recorded.second.find("xvfb-run: error") == std::string::npos) break;
    }
    ASSERT_EQ(recorded.first, 0) << recorded.second;

    std::ifstream in(rec);
    std::set<std::string> steps;
    bool focus = false, windowInput = false;
    for (std::string line; std::getline(in, line);) {
        // Twelve characters are the five of the key and seven of the value, so 0.016667 is kept as
        // 0.01666 and steps differing only beyond that count as one.
        if (auto at = line.find("\"dt\":"); at != std::string::npos) steps.insert(line.substr(at, 12));
        focus |= line.find("{\"focus\":false}") != std::string::npos;
        // Matches the recording's exact text, so spacing and key order matter here.
        windowInput |= line.find("\"before\":[{\"pointer\":\"move\"") != std::string::npos;
    }
    // A fixed time step would leave a single value in the set.
    EXPECT_GT(steps.size(), 10u) << "frame times should follow the wall clock";
    EXPECT_TRUE(focus) << "the focus loss should be in the recording";
    EXPECT_TRUE(windowInput) << "the window's pointer events should arrive between frames";

    auto [code, out] = Shell(std::string(LIPSTICK_EXE) + " --headless --replay " + rec.string());
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("replay: matched the recording"), std::string::npos) << out;
    fs::remove_all(dir);
}

}  // namespace
