/*
 * Bakes the glyphs of one font into a single alpha texture and turns text into textured quads on
 * the CPU. Load fills the atlas, the glyph table and the vertical metrics, the metrics being in
 * pixels of the bake size. Measuring and layout then decode the text, look up each code point and
 * scale by size / kBakeSize. Until a load has succeeded, lookups find nothing and Layout returns
 * no quads.
 */
#include "platform/assets/UiFont.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "platform/core/Log.h"

namespace lip {

namespace {
constexpr int kFirst = 32;
constexpr int kCount = 224;  // through 255
constexpr int kAtlasSize = 1024;
}  // namespace

bool UiFont::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("font " + file.string() + " not found");
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // info keeps a pointer into bytes, so the buffer has to live until the last glyph query below.
    stbtt_fontinfo info;
    if (bytes.size() < 12 || stbtt_GetNumberOfFonts(bytes.data()) < 1 ||
        !stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) {
        Log::Error("font " + file.string() + " is not a readable TrueType file");
        return false;
    }
    std::vector<unsigned char> pixels(static_cast<size_t>(kAtlasSize) * kAtlasSize);
    std::vector<stbtt_packedchar> packed(kCount);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, pixels.data(), kAtlasSize, kAtlasSize, 0, 1, nullptr)) {
        Log::Error("font " + file.string() + ": cannot start the atlas");
        return false;
    }
    // Two samples per axis make a glyph's atlas box about twice its drawn size, while its offsets
    // and advance stay in bake-size pixels. Layout therefore takes screen sizes from the offsets
    // and only uv from the box.
    stbtt_PackSetOversampling(&pc, 2, 2);
    int ok = stbtt_PackFontRange(&pc, bytes.data(), 0, kBakeSize, kFirst, kCount, packed.data());
    stbtt_PackEnd(&pc);
    if (!ok) {
        Log::Error("font " + file.string() + ": the glyphs do not fit the atlas");
        return false;
    }
    int asc, desc, gap;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    // Members change only from here on, past the last failure return, so a failed reload keeps the
    // earlier font.
    ascent_ = static_cast<float>(asc) * scale;
    // stb reports a descent below the baseline as negative; flipping the sign lets LineHeight add
    // it.
    descent_ = static_cast<float>(-desc) * scale;
    lineGap_ = static_cast<float>(gap) * scale;

    glyphs_.clear();
    for (int i = 0; i < kCount; ++i) {
        const auto& p = packed[static_cast<size_t>(i)];
        bool empty = stbtt_IsGlyphEmpty(&info, stbtt_FindGlyphIndex(&info, kFirst + i)) != 0;
        glyphs_.push_back({static_cast<float>(p.x0), static_cast<float>(p.y0), static_cast<float>(p.x1),
                           static_cast<float>(p.y1), p.xoff, p.yoff, p.xoff2, p.yoff2, p.xadvance, empty});
    }
    atlas_ = std::make_shared<Texture2D>(kAtlasSize, kAtlasSize, TextureFormat::Alpha8, false, "font " + file.stem().string());
    atlas_->LoadRawTextureData(std::vector<uint8_t>(pixels.begin(), pixels.end()));
    atlas_->wrapMode = TextureWrapMode::Clamp;
    atlas_->Apply(false);
    return true;
}

// The table starts at code point 32, so 'A' (65) is entry 33.
const UiFont::Glyph* UiFont::Find(int cp) const {
    if (cp < kFirst || cp >= kFirst + kCount || glyphs_.empty()) return nullptr;
    return &glyphs_[static_cast<size_t>(cp - kFirst)];
}

float UiFont::LineHeight(float size) const { return (ascent_ + descent_ + lineGap_) * size / kBakeSize; }
float UiFont::Ascent(float size) const { return ascent_ * size / kBakeSize; }

// Bytes C3 A9 give (3 << 6) | 0x29 = 233. Three- and four-byte sequences are skipped whole as one
// '?', and a stray continuation byte becomes a '?' of its own.
std::vector<int> UiFont::Decode(std::string_view s) {
    std::vector<int> out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int cp = '?';
        size_t len = 1;
        if (c < 0x80) cp = c;
        else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
            cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
            len = 2;
        } else if ((c & 0xF0) == 0xE0) len = 3;
        else if ((c & 0xF8) == 0xF0) len = 4;
        if (cp > 255) cp = '?';
        out.push_back(cp);
        i += len;
    }
    return out;
}

float UiFont::MeasureLine(std::string_view line, float size) const {
    float w = 0;
    for (int cp : Decode(line))
        if (const Glyph* g = Find(cp)) w += g->advance;
    return w * size / kBakeSize;
}

std::vector<UiFont::Quad> UiFont::Layout(std::string_view text, float size, Vector2 origin, float width,
                                         float alignX) const {
    std::vector<Quad> quads;
    if (!loaded() || size <= 0) return quads;
    const float k = size / kBakeSize;
    const float inv = 1.0f / static_cast<float>(atlas_->width());
    float baseline = origin.y;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // A 120 pixel line in a width of 200 with alignX 0.5 moves right by 40. Nothing wraps: a
        // line wider than width gets a negative shift and sticks out on the left unless alignX is
        // 0.
        float x = origin.x + (width - MeasureLine(line, size)) * alignX;
        for (int cp : Decode(line)) {
            const Glyph* g = Find(cp);
            if (!g) continue;
            if (!g->empty && g->x1 > g->x0) {
                // Glyph offsets are y-down from the baseline; the screen is y-up.
                Rect screen(x + g->xoff * k, baseline - g->yoff2 * k, (g->xoff2 - g->xoff) * k, (g->yoff2 - g->yoff) * k);
                // Atlas rows run downwards, so uv starts at the glyph's lowest row and has a
                // negative height to match the y-up screen rectangle.
                Rect uv(g->x0 * inv, g->y1 * inv, (g->x1 - g->x0) * inv, (g->y0 - g->y1) * inv);
                quads.push_back({screen, uv});
            }
            x += g->advance * k;
        }
        baseline -= LineHeight(size);
        start = end + 1;
    }
    return quads;
}

}  // namespace lip
