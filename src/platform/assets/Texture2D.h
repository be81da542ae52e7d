#pragma once
// A 2D picture held in main memory in its format's real byte layout. The renderer uploads it after Apply();
// everything here is CPU-side data.
//
// Addressing: pixel (0, 0) is the first stored pixel, x grows along a row and y from row to row. Reads outside the
// picture clamp to the nearest edge pixel; writes outside it are ignored, so a brush stamp may overhang the edge.
//
// Channels: reads give floats in 0..1. A written channel is clamped to 0..1 and stored at the format's precision
// (8-bit formats round to nearest). Channels a format lacks read as 1 (RGB24 alpha; Alpha8 red, green and blue, so
// an alpha-only mask reads as white with coverage in alpha) and are dropped on write.
//
// Compressed formats are kept as opaque blocks for upload only: pixel access on them logs an error (once per
// texture until it is reinitialised, so a paint loop can't flood the log) and reads give Color::Clear().
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace lip {

namespace texture_detail {
constexpr std::array<float, 256> MakeByteToFloat() {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<float>(i) / 255.0f;
    return t;
}
// Same values as Color32::ToColor, without a division per channel.
inline constexpr std::array<float, 256> ByteToFloat = MakeByteToFloat();
}  // namespace texture_detail

// RGBA32 is value 0 so a zero or default format is the common paintable one.
enum class TextureFormat : int32_t {
    RGBA32 = 0,   // bytes r, g, b, a
    Alpha8 = 1,   // byte a
    RGB24 = 2,    // bytes r, g, b
    ARGB32 = 3,   // bytes a, r, g, b
    BGRA32 = 4,   // bytes b, g, r, a
    DXT1 = 5,     // 8 bytes per 4x4 block
    DXT5 = 6,     // 16 bytes per 4x4 block
    ETC2_RGBA8 = 7,  // 16 bytes per 4x4 block
};

enum class TextureWrapMode : int32_t { Repeat = 0, Clamp = 1 };
enum class FilterMode : int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };

// True for the uncompressed 8-bit-per-channel formats (Alpha8, RGB24, RGBA32, ARGB32, BGRA32).
bool IsWritableFormat(TextureFormat format);
bool IsCompressedFormat(TextureFormat format);
const char* TextureFormatName(TextureFormat format);
// Bytes per pixel of an uncompressed format; 0 for compressed ones.
int BytesPerPixel(TextureFormat format);
// Bytes needed for the top level of a width x height picture (compressed formats round up to whole 4x4 blocks).
size_t TextureDataSize(int width, int height, TextureFormat format);

class Texture2D {
public:
    // Largest side accepted; bigger requests are refused with a logged error.
    static constexpr int MaxSize = 16384;

    // A bad size (below 1 or above MaxSize) is logged and replaced by 1 x 1. Pixels start as zero bytes.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false,
              std::string name = {});
    Texture2D(const Texture2D&) = default;
    Texture2D& operator=(const Texture2D&) = default;

    std::string name;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    bool IsWritable() const { return IsWritableFormat(format_); }
    bool hasMipMaps() const { return mipChain_; }
    // 1 without a mip chain, else floor(log2(max(width, height))) + 1. Only the top level is kept here; the
    // renderer builds the rest on upload.
    int mipmapCount() const;
    Vector2 texelSize() const { return {1.0f / width_, 1.0f / height_}; }

    // Hot path: a painting stamp calls these once per pixel.
    inline Color GetPixel(int x, int y) const;
    inline void SetPixel(int x, int y, Color c);
    inline Color32 GetPixel32(int x, int y) const;
    inline void SetPixel32(int x, int y, Color32 c);

    // Bilinear sample at normalised (u, v); texel i's centre is at (i + 0.5) / size. Outside 0..1 the wrapMode
    // decides: Repeat tiles, Clamp holds the edge texels.
    inline Color GetPixelBilinear(float u, float v) const;

    // Whole picture, row by row from (0, 0). SetPixels* with a wrong element count logs an error and changes
    // nothing; so does any access on a non-writable format (reads then give width*height clear pixels).
    std::vector<Color> GetPixels() const;
    bool SetPixels(const std::vector<Color>& pixels);
    std::vector<Color32> GetPixels32() const;
    bool SetPixels32(const std::vector<Color32>& pixels);
    // Every pixel set to one colour.
    void Fill(Color c);

    // Raw storage in the format's byte layout, as the renderer uploads it.
    const std::vector<uint8_t>& GetRawTextureData() const { return data_; }
    // Replaces the raw storage; the byte count must match TextureDataSize exactly. Works for compressed formats
    // too, which is how their blocks get in.
    bool LoadRawTextureData(const std::vector<uint8_t>& bytes);

    // New size (and optionally format / mip chain); pixels are reset to zero bytes. A bad size is logged and the
    // texture is left as it was.
    bool Reinitialize(int width, int height);
    bool Reinitialize(int width, int height, TextureFormat format, bool mipChain);
    bool Resize(int width, int height) { return Reinitialize(width, height); }

    // Marks the main-memory copy for upload. The renderer checks uploadPending(), uploads, then MarkUploaded().
    void Apply(bool updateMipmaps = true);
    bool uploadPending() const { return uploadPending_; }
    // Whether the pending upload should rebuild the mip chain.
    bool mipmapsPending() const { return mipmapsPending_; }
    void MarkUploaded() { uploadPending_ = false; mipmapsPending_ = false; regionOnly_ = false; }
    // Like Apply, for a change confined to the half-open rectangle [xMin, xMax) x [yMin, yMax): the renderer may
    // send just that part. Regions of several calls merge; a pending whole-texture Apply stays whole.
    void ApplyRegion(int xMin, int yMin, int xMax, int yMax, bool updateMipmaps = true);
    // The pending upload's region, when only a region changed since the last upload.
    bool pendingRegion(int& xMin, int& yMin, int& xMax, int& yMax) const {
        if (!uploadPending_ || !regionOnly_) return false;
        xMin = regionX0_, yMin = regionY0_, xMax = regionX1_, yMax = regionY1_;
        return true;
    }
    // Number of Apply() calls so far.
    int uploadCount() const { return uploadCount_; }

    // Changes every time the texture's pixels or layout change, so caches (and the renderer) can tell.
    uint64_t revision() const { return revision_; }

    static std::shared_ptr<Texture2D> CreateSolid(int width, int height, Color c,
                                                  TextureFormat format = TextureFormat::RGBA32,
                                                  std::string name = {});
    static std::shared_ptr<Texture2D> White();  // fresh 4x4 white RGBA32 texture
    static std::shared_ptr<Texture2D> Black();  // fresh 4x4 opaque black RGBA32 texture

private:
    static inline uint8_t ToByte(float v) {
        // The negated test also sends NaN to 0.
        if (!(v > 0.0f)) return 0;
        if (v >= 1.0f) return 255;
        return static_cast<uint8_t>(v * 255.0f + 0.5f);
    }
    static inline float ToFloat(uint8_t b) { return texture_detail::ByteToFloat[b]; }

    inline size_t Offset(int x, int y) const {
        return (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * bpp_;
    }
    void ReportNotWritable(const char* what) const;
    bool Init(int width, int height, TextureFormat format, bool mipChain);
    void Touch() { ++revision_; }

    int width_ = 1;
    int height_ = 1;
    TextureFormat format_ = TextureFormat::RGBA32;
    size_t bpp_ = 4;
    bool mipChain_ = false;
    std::vector<uint8_t> data_;
    bool uploadPending_ = false;
    bool mipmapsPending_ = false;
    int uploadCount_ = 0;
    bool regionOnly_ = false;
    int regionX0_ = 0, regionY0_ = 0, regionX1_ = 0, regionY1_ = 0;
    uint64_t revision_ = 0;
    mutable bool reportedNotWritable_ = false;
};

// ---- inline hot path ----

inline Color Texture2D::GetPixel(int x, int y) const {
    x = x < 0 ? 0 : (x >= width_ ? width_ - 1 : x);
    y = y < 0 ? 0 : (y >= height_ ? height_ - 1 : y);
    const uint8_t* p = data_.data() + Offset(x, y);
    switch (format_) {
        case TextureFormat::RGBA32: return {ToFloat(p[0]), ToFloat(p[1]), ToFloat(p[2]), ToFloat(p[3])};
        case TextureFormat::Alpha8: return {1.0f, 1.0f, 1.0f, ToFloat(p[0])};
        case TextureFormat::RGB24: return {ToFloat(p[0]), ToFloat(p[1]), ToFloat(p[2]), 1.0f};
        case TextureFormat::ARGB32: return {ToFloat(p[1]), ToFloat(p[2]), ToFloat(p[3]), ToFloat(p[0])};
        case TextureFormat::BGRA32: return {ToFloat(p[2]), ToFloat(p[1]), ToFloat(p[0]), ToFloat(p[3])};
        default: ReportNotWritable("GetPixel"); return Color::Clear();
    }
}

inline void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        if (!IsWritable()) ReportNotWritable("SetPixel");
        return;
    }
    uint8_t* p = data_.data() + Offset(x, y);
    switch (format_) {
        case TextureFormat::RGBA32: p[0] = ToByte(c.r); p[1] = ToByte(c.g); p[2] = ToByte(c.b); p[3] = ToByte(c.a); break;
        case TextureFormat::Alpha8: p[0] = ToByte(c.a); break;
        case TextureFormat::RGB24: p[0] = ToByte(c.r); p[1] = ToByte(c.g); p[2] = ToByte(c.b); break;
        case TextureFormat::ARGB32: p[0] = ToByte(c.a); p[1] = ToByte(c.r); p[2] = ToByte(c.g); p[3] = ToByte(c.b); break;
        case TextureFormat::BGRA32: p[0] = ToByte(c.b); p[1] = ToByte(c.g); p[2] = ToByte(c.r); p[3] = ToByte(c.a); break;
        default: ReportNotWritable("SetPixel"); return;
    }
    ++revision_;
}

inline Color32 Texture2D::GetPixel32(int x, int y) const {
    x = x < 0 ? 0 : (x >= width_ ? width_ - 1 : x);
    y = y < 0 ? 0 : (y >= height_ ? height_ - 1 : y);
    const uint8_t* p = data_.data() + Offset(x, y);
    switch (format_) {
        case TextureFormat::RGBA32: return {p[0], p[1], p[2], p[3]};
        case TextureFormat::Alpha8: return {255, 255, 255, p[0]};
        case TextureFormat::RGB24: return {p[0], p[1], p[2], 255};
        case TextureFormat::ARGB32: return {p[1], p[2], p[3], p[0]};
        case TextureFormat::BGRA32: return {p[2], p[1], p[0], p[3]};
        default: ReportNotWritable("GetPixel32"); return {0, 0, 0, 0};
    }
}

inline void Texture2D::SetPixel32(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        if (!IsWritable()) ReportNotWritable("SetPixel32");
        return;
    }
    uint8_t* p = data_.data() + Offset(x, y);
    switch (format_) {
        case TextureFormat::RGBA32: p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a; break;
        case TextureFormat::Alpha8: p[0] = c.a; break;
        case TextureFormat::RGB24: p[0] = c.r; p[1] = c.g; p[2] = c.b; break;
        case TextureFormat::ARGB32: p[0] = c.a; p[1] = c.r; p[2] = c.g; p[3] = c.b; break;
        case TextureFormat::BGRA32: p[0] = c.b; p[1] = c.g; p[2] = c.r; p[3] = c.a; break;
        default: ReportNotWritable("SetPixel32"); return;
    }
    ++revision_;
}

inline Color Texture2D::GetPixelBilinear(float u, float v) const {
    if (!IsWritable()) {
        ReportNotWritable("GetPixelBilinear");
        return Color::Clear();
    }
    if (!std::isfinite(u)) u = 0.0f;
    if (!std::isfinite(v)) v = 0.0f;
    // Texel centres sit at (i + 0.5) / size, so shift by half a texel before splitting into index and weight.
    float fx = u * static_cast<float>(width_) - 0.5f;
    float fy = v * static_cast<float>(height_) - 0.5f;
    float flx = std::floor(fx), fly = std::floor(fy);
    float tx = fx - flx, ty = fy - fly;
    // Stay in a range where the float -> int conversion is defined; far-off coordinates lose nothing that
    // matters once wrapped or clamped.
    constexpr float Lim = 1.0e9f;
    long long ix = static_cast<long long>(std::clamp(flx, -Lim, Lim));
    long long iy = static_cast<long long>(std::clamp(fly, -Lim, Lim));
    int x0, x1, y0, y1;
    if (wrapMode == TextureWrapMode::Repeat) {
        auto wrap = [](long long i, int n) {
            long long m = i % n;
            return static_cast<int>(m < 0 ? m + n : m);
        };
        x0 = wrap(ix, width_);
        x1 = wrap(ix + 1, width_);
        y0 = wrap(iy, height_);
        y1 = wrap(iy + 1, height_);
    } else {
        auto clampi = [](long long i, int n) { return static_cast<int>(i < 0 ? 0 : (i >= n ? n - 1 : i)); };
        x0 = clampi(ix, width_);
        x1 = clampi(ix + 1, width_);
        y0 = clampi(iy, height_);
        y1 = clampi(iy + 1, height_);
    }
    Color c00 = GetPixel(x0, y0), c10 = GetPixel(x1, y0);
    Color c01 = GetPixel(x0, y1), c11 = GetPixel(x1, y1);
    Color bottom = c00 + (c10 - c00) * tx;
    Color top = c01 + (c11 - c01) * tx;
    return bottom + (top - bottom) * ty;
}

}  // namespace lip
