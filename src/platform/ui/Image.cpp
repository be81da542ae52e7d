/*
 * Decides which points of an image its partial fill covers, and lets clips drive the fill amount.
 * Every write here goes through SetFillAmount, so IsFilledAt can rely on a value within 0..1;
 * other animated properties pass on to Graphic.
 */
#include "platform/ui/Image.h"

#include <cmath>

namespace lip {

LIP_REGISTER_COMPONENT(Image)

namespace {
// Equals Graphic's kFirstDerived, clear of the base class's ids.
constexpr int kFillAmount = 16;
}

void Image::SetFillAmount(float f) {
    // NaN is caught first, since comparisons with it are false and a clamp can't be relied on to
    // remove it.
    fillAmount_ = std::isnan(f) ? 0.0f : MathUtil::Clamp01(f);
}

bool Image::IsFilledAt(Vector2 p) const {
    if (type != ImageType::Filled) return true;
    if (fillAmount_ >= 1) return true;
    // Without this, points exactly on the starting edge would count as filled at amount 0.
    if (fillAmount_ <= 0) return false;
    switch (fillMethod) {
        case FillMethod::Horizontal: return fillOrigin == 1 ? p.x >= 1 - fillAmount_ : p.x <= fillAmount_;
        case FillMethod::Vertical: return fillOrigin == 1 ? p.y >= 1 - fillAmount_ : p.y <= fillAmount_;
        case FillMethod::Radial360: {
            // Angle from the start direction (top for origin 0, then right, bottom, left), in turns.
            const float dx = p.x - 0.5f, dy = p.y - 0.5f;
            float angle = std::atan2(dx, dy) / (2 * MathUtil::PI);  // clockwise from the top
            // The double modulo brings negative origins into 0..3, so -1 becomes 3.
            angle -= static_cast<float>(((fillOrigin % 4) + 4) % 4) * 0.25f;
            if (!fillClockwise) angle = -angle;
            // Wraps into 0..1: a point right of the centre is at 0.25, which counter-clockwise
            // from the top becomes -0.25 and then 0.75.
            angle -= std::floor(angle);
            return angle <= fillAmount_;
        }
    }
    return true;
}

int Image::FindAnimatedProperty(std::string_view property, int& width) {
    if (property == "fillAmount") {
        width = 1;
        return kFillAmount;
    }
    return Graphic::FindAnimatedProperty(property, width);
}

void Image::SetAnimatedProperty(int id, const float* values, int count) {
    if (id == kFillAmount) {
        if (count > 0) SetFillAmount(values[0]);
        return;
    }
    Graphic::SetAnimatedProperty(id, values, count);
}

}  // namespace lip
