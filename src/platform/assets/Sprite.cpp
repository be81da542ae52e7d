/*
 * Builds sprites from a texture and a pixel rectangle, and converts that rectangle to texture
 * coordinates. The whole-texture overload only works out the rect and defaults, then calls the
 * full one, so both pass the same checks.
 */
#include "platform/assets/Sprite.h"

#include <cmath>
#include <string>
#include <utility>

#include "platform/core/Log.h"

namespace lip {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, std::string name) {
    if (!texture) {
        Log::Error("Sprite '" + name + "': no texture");
        return nullptr;
    }
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    // NaN compares false with everything, so the range tests below would let a NaN rect through
    // without this.
    bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                  std::isfinite(rect.height);
    if (!finite || rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 || rect.xMax() > w ||
        rect.yMax() > h) {
        Log::Error("Sprite '" + name + "': rect (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
                   std::to_string(rect.width) + ", " + std::to_string(rect.height) + ") does not fit texture '" +
                   texture->name + "' of " + std::to_string(texture->width()) + "x" +
                   std::to_string(texture->height()));
        return nullptr;
    }
    // The negated comparison rejects NaN as well as zero and negatives.
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) {
        Log::Error("Sprite '" + name + "': pixelsPerUnit must be positive, got " + std::to_string(pixelsPerUnit));
        return nullptr;
    }
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit;
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, std::string name) {
    Rect whole;
    // Without a texture the rect stays at its default; the full overload reports the missing
    // texture before it looks at the rect.
    if (texture) whole = Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    return Create(std::move(texture), whole, {0.5f, 0.5f}, 100.0f, std::move(name));
}

Rect Sprite::uvRect() const {
    if (!texture) return {};
    // Uses the texture's current size: x 32, width 64 in a 256-wide texture gives 0.125 and 0.25.
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

}  // namespace lip
