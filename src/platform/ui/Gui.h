#pragma once
// Immediate-mode drawing for components' OnGUI: labels and buttons at screen rectangles, with a style. Rectangles
// are screen pixels from the top-left corner, as immediate-mode layouts are written. Outside a GUI pass (headless
// runs, or a window without the pass) labels draw nothing and buttons never report a click.
#include <optional>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/ui/Text.h"

namespace lip {

struct GuiStyle {
    int fontSize = 0;  // pixels; 0 takes the pass's default
    bool bold = false;
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = true;             // labels break lines to fit the rectangle's width
    std::optional<Color> background;  // a button's fill; the pass's theme when unset
};

class Gui {
public:
    static void Label(Rect rect, std::string_view text, const GuiStyle& style = {});
    // True in the frame the button was clicked.
    static bool Button(Rect rect, std::string_view text, const GuiStyle& style = {});
    // Whether a GUI pass is drawing right now.
    static bool active();
};

}  // namespace lip
