// The desktop share and review panels in a real window under Xvfb (panel_probe), pressed through SDL mouse events.
#include <gtest/gtest.h>

#include "support/ProbeRun.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Report = lip::test::ProbeResult;

// The build supplies the probe's path as a macro. Numbers in the report are gathered by their
// line's first word.
Report RunProbe() { return lip::test::RunXvfbProbe(LIPSTICK_TOOL_PANEL_PROBE); }

TEST(DesktopPanelsTest, SharePanelCopiesAndCountsAsLeavingAndReviewPanelOpensTheStoreOnHighMarks) {
    // A machine without xvfb-run skips the test instead of failing it.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    Report r = RunProbe();
    // Fatal, because without a completed run the readings below would mean nothing.
    ASSERT_EQ(r.exitCode, 0) << r.output;

    EXPECT_EQ(r.at("share_open"), std::vector<int>{1}) << r.output;
    EXPECT_EQ(r.at("focus_after_open"), std::vector<int>{0}) << "opening the sheet is leaving the app";
    auto card = r.at("share_card");
    // A missing key reads as an empty vector, so the size must be settled before card[0] is
    // touched.
    ASSERT_EQ(card.size(), 3u);
    EXPECT_GT(card[0], 200) << "the light card is not drawn";
    EXPECT_EQ(r.at("clipboard_matches"), std::vector<int>{1}) << r.output;
    EXPECT_EQ(r.at("share_open_after_copy"), std::vector<int>{1});
    EXPECT_EQ(r.at("share_open_after_close"), std::vector<int>{0});
    EXPECT_EQ(r.at("focus_after_close"), (std::vector<int>{0, 1})) << "closing it is the return";
    // Presses on the open panel must not reach the game beneath it.
    EXPECT_EQ(r.at("game_clicks_under_share"), std::vector<int>{0});

    EXPECT_EQ(r.at("review_open"), std::vector<int>{1});
    // Checked access: if the key is missing this throws and fails the test, rather than reading
    // past the end.
    EXPECT_GT(r.at("review_card").at(0), 200);
    EXPECT_EQ(r.at("after_five_stars"), (std::vector<int>{0, 1}));
    EXPECT_EQ(r.at("after_not_now"), (std::vector<int>{0, 1}));
    EXPECT_EQ(r.at("after_two_stars"), (std::vector<int>{0, 1}));
    EXPECT_EQ(r.at("game_clicks_under_review"), std::vector<int>{0});
    EXPECT_EQ(r.at("game_clicks_after"), std::vector<int>{1}) << "with the panels shut the game takes presses";
}

}  // namespace
