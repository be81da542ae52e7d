// Multisampling by default, except on a software rasteriser, where it costs more than a frame's budget; an explicit
// --msaa N still gets its samples there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/app/Window.h"
#include "support/ProbeRun.h"

namespace {

using lip::Window;

// The table holds the strings that a loose match gets wrong. The Radeon entry contains "LLVM
// 15.0.6" yet is hardware, so finding "LLVM" alone must not count, and the upper-case LLVMPIPE
// entry needs a match that ignores case. An empty or null string counts as hardware.
TEST(SoftwareMsaaTest, SoftwareRasterisersAreKnownByTheirRendererString) {
    struct Case {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa swrast", true},
        {"LLVMPIPE (LLVM 11.0.1, 128 bits)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Window::IsSoftwareRenderer(c.renderer), c.software) << (c.renderer ? c.renderer : "(null)");
}

TEST(SoftwareMsaaTest, TheDefaultDropsSamplesOnXvfbAndAnExplicitCountKeepsThem) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    // The process id in the folder name keeps test processes running side by side out of each
    // other's files.
    const auto dir = std::filesystem::path(testing::TempDir()) / ("lipstick-msaa-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string common = "--nosound --frames 2 --user-dir " + (dir / "user").string() + " --screenshot " +
                               (dir / "shot.png").string();
    const auto byDefault = lip::test::RunXvfbProbe(LIPSTICK_EXE, common);
    ASSERT_EQ(byDefault.exitCode, 0) << byDefault.output;
    ASSERT_NE(byDefault.output.find("window open"), std::string::npos) << byDefault.output;
    // Whether this display renders in software is read from the renderer name the run printed,
    // because the checks below hold only on such a renderer.
    const bool software = byDefault.output.find("llvmpipe") != std::string::npos ||
                          byDefault.output.find("softpipe") != std::string::npos;
    if (!software) GTEST_SKIP() << "this Xvfb does not render in software:\n" << byDefault.output;
    EXPECT_NE(byDefault.output.find("software rasteriser: no multisampling"), std::string::npos) << byDefault.output;
    // The search text leaves out the number, so a report of any sample count, 2x as well as 4x,
    // fails the check.
    EXPECT_EQ(byDefault.output.find("x multisampling"), std::string::npos) << byDefault.output;

    // The second run repeats the first one's arguments and adds only --msaa 4, so a different
    // outcome comes from that flag.
    const auto asked = lip::test::RunXvfbProbe(LIPSTICK_EXE, common + " --msaa 4");
    ASSERT_EQ(asked.exitCode, 0) << asked.output;
    EXPECT_NE(asked.output.find("4x multisampling"), std::string::npos) << asked.output;
    EXPECT_EQ(asked.output.find("software rasteriser"), std::string::npos) << asked.output;
    std::filesystem::remove_all(dir);
}

}  // namespace
