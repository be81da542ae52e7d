#pragma once
// The screen the game draws to, in pixels. The window layer reports its size and safe area here; a headless run
// keeps the phone-shaped default of 540 x 960.
#include <string_view>

#include "platform/core/Math.h"

namespace lip {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };
std::string_view ScreenOrientationName(ScreenOrientation o);

class Screen {
public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;
    static constexpr float kDefaultDpi = 160.0f;

    static int width();
    static int height();
    // Portrait when taller than wide, else LandscapeLeft; a desktop window has no upside-down or right-hand turn.
    static ScreenOrientation orientation();
    // The part not covered by notches and rounded corners, from the bottom-left; the full screen unless set.
    // Always within the current screen, so a resize never leaves a stale area outside it.
    static Rect safeArea();
    static float dpi();

    // For the window layer. Sizes below 1 and non-finite or empty areas are refused with an error.
    static void SetSize(int width, int height);
    static void SetSafeArea(Rect area);
    static void ResetSafeArea();
    static void SetDpi(float dpi);
    // Back to the headless defaults (tests).
    static void Reset();
};

}  // namespace lip
