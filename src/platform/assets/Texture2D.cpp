/*
 * Keeps a texture's pixels in one byte buffer sized by its format, with whole-image reads and
 * writes, and records what is waiting to be uploaded. The constructor and Reinitialize both check
 * format and size before Init sets up the buffer. Pixel access needs a writable format, while raw
 * loading takes any format if the byte count matches. Apply and ApplyRegion only raise pending
 * flags and count the request.
 */
#include "platform/assets/Texture2D.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/core/Log.h"

namespace lip {

bool IsWritableFormat(TextureFormat format) {
    switch (format) {
        case TextureFormat::RGBA32:
        case TextureFormat::Alpha8:
        case TextureFormat::RGB24:
        case TextureFormat::ARGB32:
        case TextureFormat::BGRA32: return true;
        default: return false;
    }
}

bool IsCompressedFormat(TextureFormat format) {
    switch (format) {
        case TextureFormat::DXT1:
        case TextureFormat::DXT5:
        case TextureFormat::ETC2_RGBA8: return true;
        default: return false;
    }
}

const char* TextureFormatName(TextureFormat format) {
    switch (format) {
        case TextureFormat::RGBA32: return "RGBA32";
        case TextureFormat::Alpha8: return "Alpha8";
        case TextureFormat::RGB24: return "RGB24";
        case TextureFormat::ARGB32: return "ARGB32";
        case TextureFormat::BGRA32: return "BGRA32";
        case TextureFormat::DXT1: return "DXT1";
        case TextureFormat::DXT5: return "DXT5";
        case TextureFormat::ETC2_RGBA8: return "ETC2_RGBA8";
    }
    return "unknown";
}

// Gives 0 for block-compressed and unknown formats, so check the format before stepping or
// dividing by the result.
int BytesPerPixel(TextureFormat format) {
    switch (format) {
        case TextureFormat::Alpha8: return 1;
        case TextureFormat::RGB24: return 3;
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32:
        case TextureFormat::BGRA32: return 4;
        default: return 0;
    }
}

static size_t BlockBytes(TextureFormat format) {
    switch (format) {
        case TextureFormat::DXT1: return 8;
        case TextureFormat::DXT5:
        case TextureFormat::ETC2_RGBA8: return 16;
        default: return 0;
    }
}

size_t TextureDataSize(int width, int height, TextureFormat format) {
    if (width <= 0 || height <= 0) return 0;
    // Widened before multiplying so that the product is not computed in int.
    size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    // Partial blocks at the edges take a whole 4x4 block: 10x4 in DXT5 is 3 x 1 blocks, 48 bytes.
    // Only the base level is counted, with or without a mip chain.
    if (IsCompressedFormat(format)) return ((w + 3) / 4) * ((h + 3) / 4) * BlockBytes(format);
    return w * h * static_cast<size_t>(BytesPerPixel(format));
}

static bool KnownFormat(TextureFormat format) { return IsWritableFormat(format) || IsCompressedFormat(format); }

static bool SizeOk(int width, int height) {
    return width >= 1 && height >= 1 && width <= Texture2D::MaxSize && height <= Texture2D::MaxSize;
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, std::string name_)
    : name(std::move(name_)) {
    // A constructor has no result to refuse with, so bad arguments fall back to usable values. One
    // bad dimension replaces both: 300x0 becomes 1x1.
    if (!KnownFormat(format)) {
        Log::Error("Texture2D '" + name + "': unknown format " + std::to_string(static_cast<int>(format)) +
                   ", using RGBA32");
        format = TextureFormat::RGBA32;
    }
    if (!SizeOk(width, height)) {
        Log::Error("Texture2D '" + name + "': bad size " + std::to_string(width) + "x" + std::to_string(height) +
                   ", using 1x1");
        width = height = 1;
    }
    Init(width, height, format, mipChain);
}

// Expects a format and size already checked by the caller. The old pixels are lost even if nothing
// else changes, since the buffer is refilled with zeros, and the not-writable error may be logged
// again.
bool Texture2D::Init(int width, int height, TextureFormat format, bool mipChain) {
    width_ = width;
    height_ = height;
    format_ = format;
    bpp_ = static_cast<size_t>(BytesPerPixel(format));
    mipChain_ = mipChain;
    data_.assign(TextureDataSize(width, height, format), 0);
    reportedNotWritable_ = false;
    Touch();
    return true;
}

int Texture2D::mipmapCount() const {
    if (!mipChain_) return 1;
    int n = 1;
    // Halves the longer side until it reaches 1: 256x64 goes 256, 128 and so on to 1, which makes
    // 9 levels.
    for (int s = std::max(width_, height_); s > 1; s >>= 1) ++n;
    return n;
}

// One flag serves all operations, so after a failed GetPixels a failed SetPixels on the same
// texture is silent until Init resets it.
void Texture2D::ReportNotWritable(const char* what) const {
    if (reportedNotWritable_) return;
    reportedNotWritable_ = true;
    Log::Error(std::string("Texture2D '") + name + "': " + what + " on non-writable format " +
               TextureFormatName(format_) + " (further errors for this texture are not logged)");
}

std::vector<Color> Texture2D::GetPixels() const {
    // Sized before the format check, so a failed read still returns one clear entry per pixel and
    // callers can index it.
    std::vector<Color> out(static_cast<size_t>(width_) * height_, Color::Clear());
    if (!IsWritable()) {
        ReportNotWritable("GetPixels");
        return out;
    }
    // Row by row with x fastest, so pixel (x, y) lands at y * width + x. SetPixels reads the same
    // order.
    size_t i = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out[i++] = GetPixel(x, y);
    return out;
}

std::vector<Color32> Texture2D::GetPixels32() const {
    std::vector<Color32> out(static_cast<size_t>(width_) * height_, Color32{0, 0, 0, 0});
    if (!IsWritable()) {
        ReportNotWritable("GetPixels32");
        return out;
    }
    size_t i = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out[i++] = GetPixel32(x, y);
    return out;
}

bool Texture2D::SetPixels(const std::vector<Color>& pixels) {
    if (!IsWritable()) {
        ReportNotWritable("SetPixels");
        return false;
    }
    size_t expected = static_cast<size_t>(width_) * height_;
    // Checked before the first write, so a list of the wrong length leaves the pixels as they
    // were.
    if (pixels.size() != expected) {
        Log::Error("Texture2D '" + name + "': SetPixels got " + std::to_string(pixels.size()) + " pixels, needs " +
                   std::to_string(expected));
        return false;
    }
    size_t i = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel(x, y, pixels[i++]);
    return true;
}

bool Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
    if (!IsWritable()) {
        ReportNotWritable("SetPixels32");
        return false;
    }
    size_t expected = static_cast<size_t>(width_) * height_;
    if (pixels.size() != expected) {
        Log::Error("Texture2D '" + name + "': SetPixels32 got " + std::to_string(pixels.size()) +
                   " pixels, needs " + std::to_string(expected));
        return false;
    }
    size_t i = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel32(x, y, pixels[i++]);
    return true;
}

void Texture2D::Fill(Color c) {
    if (!IsWritable()) {
        ReportNotWritable("Fill");
        return;
    }
    // Encode once, then copy the pixel's bytes everywhere.
    SetPixel(0, 0, c);
    // Starts at the second pixel because the first is the source: a 2x2 RGB24 image copies to
    // offsets 3, 6 and 9. The format check above also protects this loop, as a compressed format
    // has a bpp_ of 0 and the offset would never advance.
    for (size_t off = bpp_; off < data_.size(); off += bpp_) std::copy_n(data_.begin(), bpp_, data_.begin() + off);
    Touch();
}

// Has no writable check, which makes it the way to fill compressed formats. The bytes must match
// the base level exactly, so data with further mip levels appended is refused.
bool Texture2D::LoadRawTextureData(const std::vector<uint8_t>& bytes) {
    if (bytes.size() != data_.size()) {
        Log::Error("Texture2D '" + name + "': raw data of " + std::to_string(bytes.size()) + " bytes, " +
                   TextureFormatName(format_) + " " + std::to_string(width_) + "x" + std::to_string(height_) +
                   " needs " + std::to_string(data_.size()));
        return false;
    }
    data_ = bytes;
    Touch();
    return true;
}

bool Texture2D::Reinitialize(int width, int height) { return Reinitialize(width, height, format_, mipChain_); }

// Unlike the constructor, bad arguments are refused before anything is touched, so the texture
// keeps its size and pixels.
bool Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
    if (!KnownFormat(format)) {
        Log::Error("Texture2D '" + name + "': Reinitialize with unknown format " +
                   std::to_string(static_cast<int>(format)));
        return false;
    }
    if (!SizeOk(width, height)) {
        Log::Error("Texture2D '" + name + "': Reinitialize with bad size " + std::to_string(width) + "x" +
                   std::to_string(height));
        return false;
    }
    return Init(width, height, format, mipChain);
}

void Texture2D::ApplyRegion(int xMin, int yMin, int xMax, int yMax, bool updateMipmaps) {
    xMin = std::max(xMin, 0), yMin = std::max(yMin, 0);
    // The max edges are exclusive, so 0..width_ covers a full row. A region wholly outside the
    // texture ends up empty and requests no upload.
    xMax = std::min(xMax, width_), yMax = std::min(yMax, height_);
    if (xMin >= xMax || yMin >= yMax) return;
    // With nothing pending the region starts afresh; otherwise it grows to the box around both, so
    // x 0..4 and then 10..12 becomes 0..12. If a whole-texture upload is already pending, it
    // covers this region and the bounds are left alone.
    if (!uploadPending_) {
        regionOnly_ = true;
        regionX0_ = xMin, regionY0_ = yMin, regionX1_ = xMax, regionY1_ = yMax;
    } else if (regionOnly_) {
        regionX0_ = std::min(regionX0_, xMin), regionY0_ = std::min(regionY0_, yMin);
        regionX1_ = std::max(regionX1_, xMax), regionY1_ = std::max(regionY1_, yMax);
    }
    uploadPending_ = true;
    // Only ever raised here, so a later call without mipmaps does not cancel an earlier request
    // for them.
    if (updateMipmaps && mipChain_) mipmapsPending_ = true;
    ++uploadCount_;
}

void Texture2D::Apply(bool updateMipmaps) {
    // Widens a pending region upload to the whole texture.
    regionOnly_ = false;
    uploadPending_ = true;
    if (updateMipmaps && mipChain_) mipmapsPending_ = true;
    ++uploadCount_;
}

std::shared_ptr<Texture2D> Texture2D::CreateSolid(int width, int height, Color c, TextureFormat format,
                                                  std::string name) {
    // Made without a mip chain. The format must be writable, or Fill logs an error and the pixels
    // stay zero.
    auto tex = std::make_shared<Texture2D>(width, height, format, false, std::move(name));
    tex->Fill(c);
    tex->Apply(false);
    return tex;
}

// Each call makes a new texture, so changing one does not affect another; keep the result rather
// than asking repeatedly.
std::shared_ptr<Texture2D> Texture2D::White() { return CreateSolid(4, 4, Color::White(), TextureFormat::RGBA32, "White"); }
std::shared_ptr<Texture2D> Texture2D::Black() { return CreateSolid(4, 4, Color::Black(), TextureFormat::RGBA32, "Black"); }

}  // namespace lip
