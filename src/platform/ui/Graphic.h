#pragma once
// Base of the visible widgets (Image, Text): a colour and whether the pointer can hit it. A widget needs a
// RectTransform on its object for its shape; without one it is never hit. Clips can drive "color" (four values)
// and "alpha".
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"
#include "platform/motion/AnimationTarget.h"

namespace lip {

class RectTransform;

class Graphic : public Component, public AnimationTarget {
    LIP_COMPONENT(Graphic, Component)
public:
    Color color = Color::White();
    bool raycastTarget = true;  // false: the pointer passes through to what is below

    RectTransform* rectTransform() const;

    int FindAnimatedProperty(std::string_view property, int& width) override;
    void SetAnimatedProperty(int id, const float* values, int count) override;

    static void Describe(Fields<Graphic>& f) {
        f.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
    }

protected:
    enum AnimatedId { kColor = 0, kAlpha = 1, kFirstDerived = 16 };
};

}  // namespace lip
