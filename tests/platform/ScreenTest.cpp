/*
 * Tests the static Screen: its headless defaults, the orientation taken from the shape, the safe
 * area and the refusal of bad values. The state is shared by the whole process, so the fixture
 * resets it before and after each test; a size or safe area set by one test would otherwise reach
 * the next.
 */
#include "platform/core/Screen.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/core/Log.h"

namespace lip {
namespace {

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::Reset(); }
    void TearDown() override { Screen::Reset(); }
};

TEST_F(ScreenTest, HeadlessDefaultIsAPortraitPhone) {
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 540, 960}));
    EXPECT_GT(Screen::dpi(), 0.0f);
}

TEST_F(ScreenTest, OrientationFollowsTheShape) {
    struct Case {
        int w, h;
        ScreenOrientation o;
    };
    const Case cases[] = {{540, 960, ScreenOrientation::Portrait},
                          {1280, 720, ScreenOrientation::LandscapeLeft},
                          {800, 800, ScreenOrientation::LandscapeLeft},  // portrait only when taller
                          {1, 2, ScreenOrientation::Portrait}};
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        EXPECT_EQ(Screen::orientation(), c.o) << c.w << "x" << c.h;
    }
    EXPECT_EQ(ScreenOrientationName(ScreenOrientation::Portrait), "Portrait");
}

TEST_F(ScreenTest, SafeAreaFollowsTheScreenAndStaysInsideIt) {
    Screen::SetSize(1080, 1920);
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 1080, 1920})) << "unset: the full screen, at every size";
    Screen::SetSafeArea({0, 60, 1080, 1780});
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 60, 1080, 1780}));
    Screen::SetSize(540, 960);
    // The stored area is cut to the new screen: width falls from 1080 to 540, and height to 960 -
    // 60 = 900.
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 60, 540, 900})) << "clipped after the screen shrank";
    // The area starts at x = 600 on a screen 540 wide, so nothing of it is left after clipping.
    Screen::SetSafeArea({600, 0, 100, 100});
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 540, 960})) << "wholly outside: the full screen";
    Screen::ResetSafeArea();
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 540, 960}));
}

TEST_F(ScreenTest, BadValuesAreRefused) {
    LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Screen::SetSize(0, 100);
    Screen::SetSize(100, -1);
    Screen::SetSafeArea({0, 0, 0, 10});
    // NaN compares false with any number, so a range check written as x < 0 lets it through; it
    // has to be tested for separately.
    Screen::SetSafeArea({nan, 0, 10, 10});
    Screen::SetDpi(-3);
    // Five calls, one error each; the defaults below show that none took effect.
    EXPECT_EQ(log.Count(LogLevel::Error, "screen:"), 5);
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 540, 960}));
    EXPECT_EQ(Screen::dpi(), Screen::kDefaultDpi);
}

}  // namespace
}  // namespace lip
