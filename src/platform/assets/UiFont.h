#pragma once
// A TTF font baked once into an alpha atlas (Latin-1), laid out in screen pixels for UI text and text meshes.
// Layout is pure CPU work, so it is testable without a GPU.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Texture2D.h"
#include "platform/core/Math.h"

namespace lip {

class UiFont {
public:
    // One glyph's quad: screen position (y up) and atlas uv (v from the atlas's first row).
    struct Quad {
        Rect screen;
        Rect uv;
    };

    // The size the atlas is baked at; other sizes scale from it.
    static constexpr float kBakeSize = 48.0f;

    // False, with a logged error, when the file is missing or not a usable TTF.
    bool Load(const std::filesystem::path& file);
    bool loaded() const { return atlas_ != nullptr; }
    const std::shared_ptr<Texture2D>& atlas() const { return atlas_; }

    // Pixel sizes for text of `size` pixels per em line.
    float LineHeight(float size) const;
    float Ascent(float size) const;
    float MeasureLine(std::string_view line, float size) const;
    // Lays out text (several lines split at '\n') with its first line's baseline at `baseline`, starting at x.
    // alignX: 0 left, 0.5 centre, 1 right of the widest line, each line aligned within `width`.
    std::vector<Quad> Layout(std::string_view text, float size, Vector2 origin, float width, float alignX) const;
    // Splits UTF-8 into Latin-1 code points; others become '?'.
    static std::vector<int> Decode(std::string_view text);

private:
    struct Glyph {
        float x0, y0, x1, y1;     // atlas pixels
        float xoff, yoff, xoff2, yoff2, advance;  // bake-size pixels, y down
        bool empty;  // nothing to draw (space), only an advance
    };
    const Glyph* Find(int codepoint) const;

    std::shared_ptr<Texture2D> atlas_;
    std::vector<Glyph> glyphs_;  // code points 32..255
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;  // bake-size pixels
};

}  // namespace lip
