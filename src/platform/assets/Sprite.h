#pragma once
// A rectangle of a texture drawn as a flat picture (UI images, icons). Data only.
#include <memory>
#include <string>

#include "platform/assets/Texture2D.h"
#include "platform/core/Math.h"

namespace lip {

class Sprite {
public:
    std::string name;
    std::shared_ptr<Texture2D> texture;
    Rect rect;                  // in texture pixels, origin at pixel (0, 0)
    Vector2 pivot{0.5f, 0.5f};  // normalised within rect: (0, 0) is the rect's first corner, (0.5, 0.5) its centre
    float pixelsPerUnit = 100.0f;

    // Checks the texture is there, the rect lies inside it with a positive size and pixelsPerUnit > 0; logs an
    // error and returns null otherwise.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
                                          std::string name = {});
    // The whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, std::string name = {});

    // The pivot in pixels from the rect's corner.
    Vector2 pivotPixels() const { return {pivot.x * rect.width, pivot.y * rect.height}; }
    // Size in world units.
    Vector2 worldSize() const {
        return pixelsPerUnit > 0 ? Vector2{rect.width / pixelsPerUnit, rect.height / pixelsPerUnit} : Vector2{};
    }
    // rect in normalised texture coordinates; a zero rect without a texture.
    Rect uvRect() const;
};

}  // namespace lip
