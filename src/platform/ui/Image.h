#pragma once
// A picture widget: a sprite tinted by its colour, optionally filled only in part (progress bars, timers).
// fillAmount is kept within 0..1. Horizontal and Vertical fills grow from fillOrigin 0 (left / bottom) or 1
// (right / top); Radial360 sweeps around the centre, clockwise unless fillClockwise is false, starting at the
// top for fillOrigin 0.
// Sliced keeps the sprite's four quarters as corners of sliceBorder canvas units (shrunk to fit a small rectangle)
// and stretches the middle row and column between them: a round sprite makes a rounded panel of any size.
#include <memory>

#include "platform/assets/Assets.h"
#include "platform/assets/Sprite.h"
#include "platform/ui/Graphic.h"

namespace lip {

enum class ImageType { Simple, Filled, Sliced };
template <>
struct EnumNames<ImageType> {
    static constexpr bool defined = true;
    static constexpr std::string_view names[] = {"Simple", "Filled", "Sliced"};
};

enum class FillMethod { Horizontal, Vertical, Radial360 };
template <>
struct EnumNames<FillMethod> {
    static constexpr bool defined = true;
    static constexpr std::string_view names[] = {"Horizontal", "Vertical", "Radial360"};
};

class Image : public Graphic {
    LIP_COMPONENT(Image, Graphic)
public:
    std::shared_ptr<Sprite> sprite;  // null draws a plain rectangle of the colour
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float sliceBorder = 32;

    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float f);

    // For the renderer and hit tests: whether a point of the image, normalised 0..1 over its rectangle from the
    // bottom-left, is inside the filled part.
    bool IsFilledAt(Vector2 normalized) const;

    int FindAnimatedProperty(std::string_view property, int& width) override;
    void SetAnimatedProperty(int id, const float* values, int count) override;

    static void Describe(Fields<Image>& f) {
        f.Field("sprite", &Image::sprite)
            .Field("imageType", &Image::type)  // "type" names the component class in scene files
            .Field("fillMethod", &Image::fillMethod)
            .Field("fillOrigin", &Image::fillOrigin)
            .Field("fillClockwise", &Image::fillClockwise)
            .Field("sliceBorder", &Image::sliceBorder)
            .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);
    }

private:
    float fillAmount_ = 1;
};

}  // namespace lip
