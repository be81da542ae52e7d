// The simulated ad network's overlays in a real window: ad_overlay_probe runs under Xvfb and reports what it drew.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

std::map<std::string, int> RunProbe(int& exitCode, std::string& output) {
    std::map<std::string, int> values;
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1024x24' " +
                      std::string(LIPSTICK_TOOL_AD_OVERLAY_PROBE) + " 2>&1";
    for (int attempt = 0; attempt < 3; ++attempt) {
        values.clear();
        output.clear();
        FILE* pipe = popen(cmd.c_str(), "r");
        if (!pipe) break;
        char buf[512];
        while (fgets(buf, sizeof buf, pipe)) {
            output += buf;
            std::istringstream line(buf);
            std::string key;
            int v;
            while (line >> key >> v) values[key] = v;
        }
        int status = pclose(pipe);
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Parallel runs can race for a display number; a retry helps.
        if (output.find("xvfb-run: error") == std::string::npos) break;
    }
    return values;
}

TEST(AdOverlayWindowTest, InterstitialCoversTheScreenClosesOnItsButtonAndTheBannerIsAStrip) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    int exitCode = -1;
    std::string output;
    auto v = RunProbe(exitCode, output);
    ASSERT_EQ(exitCode, 0) << output;
    EXPECT_EQ(v["ready"], 1) << output;
    EXPECT_GT(v["overlay_dark_percent"], 85) << output;
    EXPECT_GT(v["title_pixels"], 300) << output;  // "Advertisement" in white across the middle
    EXPECT_EQ(v["closed"], 1) << output;
    EXPECT_EQ(v["showing"], 0) << output;
    EXPECT_GT(v["banner_bottom_percent"], 80) << output;
    EXPECT_EQ(v["banner_top_percent"], 0) << output;
}

}  // namespace
