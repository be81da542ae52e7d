#pragma once
// Checks a laid-out screen the way a player would read it: every text, button and icon that shows must be whole
// on the screen, inside the safe area, clear of the ad banner, and clear of every other text, button and icon
// (a widget may of course sit inside its own parent). Backgrounds and panels, whose anchors stretch, hold other
// widgets and are not compared; a widget wholly behind an opaque panel drawn later is not on show and is skipped.
// One line per fault, naming the widgets by path.
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace lip {

class GameObject;

struct LayoutRules {
    Rect screen;
    Rect safeArea;
    Rect banner{0, 0, 0, 0};  // empty: no banner
    // Overlaps thinner than this, in pixels, are rounding, not covering.
    float tolerance = 1.0f;
};

std::vector<std::string> CheckLayout(const std::vector<GameObject*>& roots, const LayoutRules& rules);

}  // namespace lip
