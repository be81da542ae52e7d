// The painting finish in a real window: the autopilot plays level 2 to its finish and the screenshot shows the
// canvas painted with the carried colour, sent to the GPU in changed rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

namespace fs = std::filesystem;

TEST(PaintFinishWindowTest, ScreenshotShowsTheCanvasPainted) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = fs::path(testing::TempDir()) / ("lipstick-paint-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string exe = LIPSTICK_EXE, user = (dir / "user").string();
    // Level 1 headless first, so the store says level 2; then level 2 in the window, shot late in the walk (the
    // walk runs from about frame 2725 to 3085 of that run).
    ASSERT_EQ(std::system((exe + " --headless --autoplay --nosound --scene Game --frames 3600 --user-dir " + user + " >/dev/null 2>&1").c_str()), 0);
    const fs::path png = dir / "finish.png";
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1024x24' " + exe +
                            " --autoplay --nosound --scene Game --width 270 --height 480 --frames 3050 --user-dir " + user +
                            " --screenshot " + png.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    // The canvas fills the middle of the view, x 10 % to 90 %, y 32 % to 66 % from the top; its upper part is
    // painted by then. Painted pixels are a lipstick colour: strongly saturated, unlike the white canvas, the sky
    // or the frame.
    int painted = 0, probed = 0;
    for (int y = h * 34 / 100; y < h * 50 / 100; y += 3)
        for (int x = w * 15 / 100; x < w * 85 / 100; x += 3) {
            const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 4;
            const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
            ++probed;
            if (hi - lo > 80) ++painted;
        }
    stbi_image_free(px);
    EXPECT_GT(painted, probed * 3 / 4) << painted << " of " << probed << " probed canvas pixels are painted";
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
