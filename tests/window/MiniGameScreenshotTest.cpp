// The bonus game's two scenes in a real window under Xvfb: the offer page shows the stand with its lipsticks, and
// a drag in progress shows the lipstick carried off its place, the open sockets and the others still in the row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "minigame/MiniGame1.h"
#include "platform/core/Transform.h"
#include "platform/input/InputScript.h"
#include "platform/physics/Collider.h"
#include "support/Harness.h"

namespace {

namespace fs = std::filesystem;
using namespace lip;

struct Shot {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    // (x, y) in screen pixels from the bottom-left.
    const unsigned char* At(int x, int y) const { return &px[(static_cast<size_t>(h - 1 - y) * w + x) * 4]; }
    int Count(const std::function<bool(int, int, int)>& test, int x0 = 0, int y0 = 0, int x1 = 1 << 20, int y1 = 1 << 20) const {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) {
                const unsigned char* p = At(x, y);
                n += test(p[0], p[1], p[2]);
            }
        return n;
    }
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

// The lipsticks' gold band, the dark sockets and cases, and the deep pinks of the shades, as lit.
bool Gold(int r, int g, int b) { return r > 170 && g > 110 && g < 200 && b < 110; }
bool Dark(int r, int g, int b) { return r < 90 && g < 70 && b < 90; }
bool Shade(int r, int g, int b) { return r > 150 && g < 120 && b > 50 && b < 210; }
bool Table(int r, int g, int b) { return r > 235 && g > 215 && b > 225; }

class MiniGameScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
        dir = fs::path(testing::TempDir()) / ("lipstick-minigame-shot-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    // Runs the game in a window on the scene and writes frame `frames` as a PNG. Parallel runs can race for a
    // display number, so a failed start is tried again.
    Shot Screenshot(const std::string& scene, int frames, const std::string& extra = "") {
        fs::path png = dir / (scene + ".png");
        std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1024x24' " + std::string(LIPSTICK_EXE) +
                          " --nosound --user-dir " + (dir / "user").string() + " --scene " + scene + " --frames " +
                          std::to_string(frames) + " --screenshot " + png.string() + " " + extra + " >/dev/null 2>&1";
        for (int attempt = 0; attempt < 3 && std::system(cmd.c_str()) != 0; ++attempt) {}
        if (const char* keep = std::getenv("LIPSTICK_KEEP_SHOTS")) fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
        return Load(png);
    }
    fs::path dir;
};

TEST_F(MiniGameScreenshotTest, OfferPageShowsTheStandWithItsLipsticks) {
    Shot s = Screenshot("MiniGame1Reward", 10);
    ASSERT_EQ(s.w, 540);
    ASSERT_EQ(s.h, 960);
    EXPECT_GT(s.Count(Gold), 300);
    EXPECT_GT(s.Count(Dark), 1500);
    EXPECT_GT(s.Count(Shade), 1500);
}

TEST_F(MiniGameScreenshotTest, DragInProgressShowsTheCarriedLipstickTheSocketsAndTheRow) {
    // Where the first lipstick of level 1 and its slot appear, from the scene itself.
    Vector2 from, to, other;
    {
        test::Harness h;
        ASSERT_TRUE(h.engine().LoadSceneNow("LipstickMiniGame1"));
        h.Step();
        auto* game = dynamic_cast<MiniGame1*>(SubGameManager::instance);
        ASSERT_NE(game, nullptr);
        Transform* level = game->currentLevel->transform();
        auto screen = [&](const char* path) {
            return game->cam->WorldToScreenPoint(level->Find(path)->gameObject()->GetComponent<Collider>()->bounds().center).xy();
        };
        from = screen("Lipstick0");
        other = screen("Lipstick2");
        to = game->cam->WorldToScreenPoint(level->Find("Model/Slot1Static")->position()).xy();
    }
    InputScript script;
    script.PointerDown(5, from.x, from.y);
    for (int f = 6; f <= 20; ++f) script.PointerMove(f, from.x + (to.x - from.x) * (f - 5) / 15.0f, from.y + (to.y - from.y) * (f - 5) / 15.0f);
    fs::path input = dir / "drag.json";
    {
        std::FILE* f = std::fopen(input.string().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::string json = script.ToJson();
        std::fwrite(json.data(), 1, json.size(), f);
        std::fclose(f);
    }
    Shot s = Screenshot("LipstickMiniGame1", 24, "--input " + input.string());
    ASSERT_EQ(s.w, 540);
    const int fx = static_cast<int>(from.x), fy = static_cast<int>(from.y);
    const int tx = static_cast<int>(to.x), ty = static_cast<int>(to.y);
    const int ox = static_cast<int>(other.x), oy = static_cast<int>(other.y);
    // The picked lipstick has left its place: the table shows there.
    EXPECT_EQ(s.Count(Gold, fx - 25, fy - 25, fx + 25, fy + 25), 0);
    EXPECT_GT(s.Count(Table, fx - 25, fy - 25, fx + 25, fy + 25), 1500);
    // It hangs under the pointer, over the stand; another lipstick still stands in the row.
    EXPECT_GT(s.Count(Gold, tx - 60, ty - 60, tx + 60, ty + 60), 100);
    EXPECT_GT(s.Count(Shade, tx - 60, ty - 20, tx + 60, ty + 100), 100);
    EXPECT_GT(s.Count(Gold, ox - 40, oy - 60, ox + 40, oy + 60), 100);
    // The open sockets of the stand.
    EXPECT_GT(s.Count(Dark, 0, ty - 150, 540, ty + 150), 2000);
}

}  // namespace
