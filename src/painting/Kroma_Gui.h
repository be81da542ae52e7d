#pragma once
// The painting sandbox's overlay: scene buttons (reload, previous, next in the scene list), the frame rate, and a
// header and footer in outlined text. DrawText is shared with the coverage monitors.
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/ui/Gui.h"

namespace lip {

class Kroma_Gui : public Component {
    LIP_COMPONENT(Kroma_Gui, Component)
public:
    std::string Header;
    std::string Footer;
    float counter = 0.0f;
    int frames = 0;
    float fps = 0.0f;

    static const GuiStyle& whiteStyle();
    static const GuiStyle& blackStyle();

    // White text with a one-pixel black outline, anchored in the screen inset by the offsets on each side.
    static void DrawText(std::string_view text, TextAnchor anchor, float offsetX, float offsetY);
    // The build index a step of delta from the current one lands on, wrapping at both ends of a list of count.
    static int WrapIndex(int current, int delta, int count);

    void Update() override;
    void OnGUI() override;

    static void Describe(Fields<Kroma_Gui>& f) {
        using C = Kroma_Gui;
        f.Field("Header", &C::Header).Field("Footer", &C::Footer).Field("counter", &C::counter)
            .Field("frames", &C::frames).Field("fps", &C::fps);
    }
};

}  // namespace lip
