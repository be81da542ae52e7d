#pragma once
// A text widget: the string and its style; the renderer lays it out. (TextMesh is the 3D counterpart.)
#include <string>

#include "platform/ui/Graphic.h"

namespace lip {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
template <>
struct EnumNames<TextAnchor> {
    static constexpr bool defined = true;
    static constexpr std::string_view names[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                 "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                 "LowerLeft",  "LowerCenter",  "LowerRight"};
};

class Text : public Graphic {
    LIP_COMPONENT(Text, Graphic)
public:
    std::string text;
    int fontSize = 32;
    TextAnchor alignment = TextAnchor::MiddleCenter;

    static void Describe(Fields<Text>& f) {
        f.Field("text", &Text::text).Field("fontSize", &Text::fontSize).Field("alignment", &Text::alignment);
    }
};

}  // namespace lip
