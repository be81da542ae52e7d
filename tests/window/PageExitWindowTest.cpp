// A page with PageMotion leaves the screen in motion in a real window under Xvfb (page_exit_probe), while it is
// closed for the pointer the moment it is deactivated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/ProbeRun.h"

namespace {

TEST(PageExitWindowTest, AClosedPageFadesAndShrinksOverItsExitTimeButTakesNoClickAtOnce) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const auto r = lip::test::RunXvfbProbe(LIPSTICK_TOOL_PAGE_EXIT_PROBE);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    EXPECT_EQ(r.at("open"), (std::vector<int>{255, 255})) << r.output;
    EXPECT_EQ(r.at("active_after_close"), std::vector<int>{0});

    // 24 frames at 1/60 s after the close; the exit takes 15. The screen behind is near black (a faint horizon).
    const auto centre = r.at("fade_centre"), corner = r.at("fade_corner"), screen = r.at("closed_again");
    ASSERT_EQ(centre.size(), 24u) << r.output;
    ASSERT_EQ(corner.size(), 24u);
    ASSERT_EQ(screen.size(), 2u);
    EXPECT_LT(screen[0], 20);
    EXPECT_LT(screen[1], 20);
    EXPECT_GT(centre[0], 240) << "the picture is there the frame the page closed";
    for (size_t f = 1; f < centre.size(); ++f) EXPECT_LE(centre[f], centre[f - 1]) << "frame " << f << ": " << r.output;
    EXPECT_GT(centre[7], 60) << "half way it still shows";
    EXPECT_LT(centre[7], 230) << "half way it has faded";
    EXPECT_LT(centre[14], 60);
    for (size_t f = 15; f < centre.size(); ++f) {
        EXPECT_EQ(centre[f], screen[0]) << "frame " << f << ": the picture is gone after the exit time";
        EXPECT_EQ(corner[f], screen[1]) << "frame " << f;
    }
    // It shrinks: the corner is uncovered while the centre still shows.
    EXPECT_GT(corner[0], 240);
    EXPECT_EQ(corner[12], screen[1]) << r.output;
    EXPECT_GT(centre[12], 60) << r.output;

    EXPECT_EQ(r.at("clicks_open"), std::vector<int>{1}) << r.output;
    EXPECT_EQ(r.at("clicks_after_close"), std::vector<int>{1}) << "a closing page's picture takes no click";

    // Reopened during its exit, the page draws itself again from its opening size and the old picture is gone.
    const auto first = r.at("reopened_first");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1], screen[1]) << "the old, larger picture still covers the corner";
    EXPECT_EQ(r.at("reopened"), (std::vector<int>{255, 255}));
}

}  // namespace
