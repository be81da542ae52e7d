/*
 * Maps the animated names "color" and "alpha" to ids and applies clip values by id; an unknown
 * name gives -1.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace lip {

LIP_REGISTER_COMPONENT(Graphic)

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

int Graphic::FindAnimatedProperty(std::string_view property, int& width) {
    if (property == "color") {
        width = 4;
        return kColor;
    }
    if (property == "alpha") {
        width = 1;
        return kAlpha;
    }
    return -1;
}

void Graphic::SetAnimatedProperty(int id, const float* v, int count) {
    if (id == kColor) {
        // With fewer than four values the remaining channels keep what they had; values past the
        // fourth are ignored.
        float* c[4] = {&color.r, &color.g, &color.b, &color.a};
        for (int i = 0; i < count && i < 4; ++i) *c[i] = v[i];
    } else if (id == kAlpha && count > 0) {
        color.a = v[0];
    }
}

}  // namespace lip
