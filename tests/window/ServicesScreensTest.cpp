// The start scene and the in-house ads as a player sees them: the windowed game against the local settings
// service, serving the pictures make_pictures draws, under Xvfb. Each screenshot is checked where its page shows.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <sys/types.h>
#include <unistd.h>

#include "platform/core/SettingsStore.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

namespace fs = std::filesystem;

struct Shot {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    // (x, y) in screen pixels from the top-left.
    const unsigned char* At(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
};

Shot Load(const fs::path& file) {
    Shot s;
    int n = 0;
    if (unsigned char* data = stbi_load(file.string().c_str(), &s.w, &s.h, &n, 4)) {
        s.px.assign(data, data + static_cast<size_t>(s.w) * s.h * 4);
        stbi_image_free(data);
    }
    return s;
}

class ServicesScreensTest : public ::testing::Test {
protected:
    fs::path dir;
    pid_t service = 0;
    std::string url;

    void SetUp() override {
        if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v python3 >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xvfb-run or python3 is missing";
        dir = fs::path(testing::TempDir()) / ("lipstick-screens-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const std::string data = std::string(LIPSTICK_SOURCE_DIR) + "/tools/settings_service.json";
        ASSERT_EQ(std::system((std::string(LIPSTICK_MAKE_PICTURES) + " " + data + " " + (dir / "pictures").string() +
                               " >/dev/null 2>&1").c_str()),
                  0);
        // The service picks a free port and says which on its first line.
        const fs::path said = dir / "service.out";
        std::string cmd = "python3 " + std::string(LIPSTICK_SOURCE_DIR) + "/tools/settings_service.py " + data +
                          " --port 0 --quiet --pictures " + (dir / "pictures").string() + " >" + said.string() +
                          " 2>&1 & echo $!";
        FILE* p = ::popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[64] = {};
        if (std::fgets(buf, sizeof buf, p)) service = static_cast<pid_t>(std::atoi(buf));
        ::pclose(p);
        ASSERT_GT(service, 0);
        for (int i = 0; i < 500 && url.empty(); ++i) {
            std::ifstream in(said);
            std::string line;
            std::getline(in, line);
            if (auto at = line.find("http://"); at != std::string::npos) url = line.substr(at);
            else std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(url.empty()) << "the settings service did not start";
    }
    void TearDown() override {
        if (service > 0) ::kill(service, SIGTERM);
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    // A user folder, with the consent already given or not.
    fs::path User(const std::string& name, bool accepted) {
        fs::path user = dir / name;
        fs::create_directories(user);
        if (accepted) lip::SettingsStore::OpenFile(user / "settings.db")->SetInt("IsLoaded", 1);
        return user;
    }
    Shot Screenshot(const fs::path& user, int frames, const std::string& extra = {}) {
        fs::path png = user / ("shot-" + std::to_string(frames) + ".png");
        std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1024x24' " +
                          std::string(LIPSTICK_EXE) + " --nosound --user-dir " + user.string() + " --settings-url " +
                          url + " --frames " + std::to_string(frames) + " --screenshot " + png.string() + " " +
                          extra + " >" + (user / "run.log").string() + " 2>&1";
        for (int attempt = 0; attempt < 3; ++attempt)  // parallel runs may race for a display number
            if (std::system(cmd.c_str()) == 0) break;
        return Load(png);
    }
    static bool Near(const unsigned char* p, int r, int g, int b, int tolerance = 24) {
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
    }
    static bool Yellowish(const unsigned char* p) { return p[0] > 140 && p[1] > 110 && p[2] < 140 && p[0] > p[2] + 60; }
    // Most of a grid over the rectangle is the yellow of the "puzzle" game's pictures (its lipstick and name are not).
    static bool MostlyYellow(const Shot& s, int x0, int y0, int x1, int y1) {
        int yellow = 0, all = 0;
        for (int y = y0; y <= y1; y += (y1 - y0) / 6)
            for (int x = x0; x <= x1; x += (x1 - x0) / 6, ++all) yellow += Yellowish(s.At(x, y));
        return yellow * 10 >= all * 6;
    }
};

TEST_F(ServicesScreensTest, ConsentLoadingBigAdAndMoreGames) {
    // First start, after the splash: the white consent card on the pink page.
    Shot consent = Screenshot(User("first", false), 160);
    ASSERT_EQ(consent.w, 540);
    EXPECT_TRUE(Near(consent.At(270, 300), 255, 255, 255)) << "consent card";
    EXPECT_TRUE(Near(consent.At(20, 20), 255, 126, 179)) << "page";

    // Accepted before: the bar at half, white on its left, the pale track on its right.
    fs::path accepted = User("again", true);
    Shot loading = Screenshot(accepted, 171);
    ASSERT_EQ(loading.w, 540);
    EXPECT_TRUE(Near(loading.At(110, 960 - 192), 255, 255, 255)) << "filled part of the bar";
    EXPECT_FALSE(Near(loading.At(430, 960 - 192), 255, 255, 255)) << "empty part of the bar";

    // After the bar: the big ad's portrait picture, which holds the start scene while it is open.
    Shot big = Screenshot(accepted, 420);
    ASSERT_EQ(big.w, 540);
    EXPECT_TRUE(MostlyYellow(big, 40, 60, 500, 340)) << "big ad picture";

    // Close the big ad, then the pause page's "More games": the panel with the downloaded icons.
    fs::path script = dir / "moregames.json";
    std::ofstream(script) << R"({"events": [
        {"frame": 400, "pointer": "down", "x": 515, "y": 935}, {"frame": 402, "pointer": "up"},
        {"frame": 540, "pointer": "down", "x": 55, "y": 900}, {"frame": 542, "pointer": "up"},
        {"frame": 560, "pointer": "down", "x": 270, "y": 270}, {"frame": 562, "pointer": "up"}]})";
    Shot more = Screenshot(accepted, 620, "--ads fill=0 --input " + script.string());
    ASSERT_EQ(more.w, 540);
    EXPECT_TRUE(MostlyYellow(more, 68, 418, 172, 522)) << "first more-games icon";
    EXPECT_FALSE(MostlyYellow(more, 218, 418, 322, 522)) << "the second icon is another game's";
}

}  // namespace
