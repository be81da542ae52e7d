/*
 * Keeps one shared record of the screen's size, density and safe area, which the static getters
 * read and the setters change. A setter checks its input first and leaves the old values in place
 * when it refuses. The safe area is stored as given and fitted to the current size on each read,
 * so size and area can be set in either order.
 */
#include "platform/core/Screen.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace lip {

namespace {

struct ScreenData {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    float dpi = Screen::kDefaultDpi;
    bool hasSafeArea = false;
    Rect safeArea;
};

// Built on first use, so static initialisers elsewhere can already call it.
ScreenData& Data() {
    static ScreenData d;
    return d;
}

}  // namespace

std::string_view ScreenOrientationName(ScreenOrientation o) {
    switch (o) {
        case ScreenOrientation::Portrait: return "Portrait";
        case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
        case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
        case ScreenOrientation::LandscapeRight: return "LandscapeRight";
        case ScreenOrientation::AutoRotation: return "AutoRotation";
    }
    return "Unknown";
}

int Screen::width() { return Data().width; }
int Screen::height() { return Data().height; }
float Screen::dpi() { return Data().dpi; }

ScreenOrientation Screen::orientation() {
    // A square screen counts as LandscapeLeft.
    return Data().height > Data().width ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

Rect Screen::safeArea() {
    const ScreenData& d = Data();
    Rect full{0, 0, static_cast<float>(d.width), static_cast<float>(d.height)};
    if (!d.hasSafeArea) return full;
    float x0 = MathUtil::Clamp(d.safeArea.xMin(), 0.0f, full.width);
    float y0 = MathUtil::Clamp(d.safeArea.yMin(), 0.0f, full.height);
    float x1 = MathUtil::Clamp(d.safeArea.xMax(), 0.0f, full.width);
    float y1 = MathUtil::Clamp(d.safeArea.yMax(), 0.0f, full.height);
    // On a 540 wide screen, an area spanning x 0 to 600 is cut to 0 to 540. One from 600 to 700
    // collapses to 540 at both ends, and the full screen is returned.
    if (x1 <= x0 || y1 <= y0) return full;
    return {x0, y0, x1 - x0, y1 - y0};
}

void Screen::SetSize(int width, int height) {
    if (width < 1 || height < 1) {
        Log::Error("screen: size " + std::to_string(width) + " x " + std::to_string(height) + " refused");
        return;
    }
    Data().width = width;
    Data().height = height;
}

void Screen::SetSafeArea(Rect area) {
    bool finite = std::isfinite(area.x) && std::isfinite(area.y) && std::isfinite(area.width) &&
                  std::isfinite(area.height);
    if (!finite || area.width <= 0 || area.height <= 0) {
        Log::Error("screen: empty or non-finite safe area refused");
        return;
    }
    Data().hasSafeArea = true;
    Data().safeArea = area;
}

void Screen::ResetSafeArea() { Data().hasSafeArea = false; }

void Screen::SetDpi(float dpi) {
    if (!std::isfinite(dpi) || dpi <= 0) {
        Log::Error("screen: dpi refused");
        return;
    }
    Data().dpi = dpi;
}

void Screen::Reset() { Data() = ScreenData{}; }

}  // namespace lip
