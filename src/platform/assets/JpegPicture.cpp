/*
 * Converts between JPEG bytes and RGBA pixels with libjpeg-turbo. Decode works in stages, each of
 * which can end in null with a reason: marker check, header, size limits, pixels, then the upload
 * into a new texture. Encode is the reverse for raw pixels and reports failure only as an empty
 * string. Both keep the library handle in a scoped owner, so early returns release it.
 */
#include "platform/assets/JpegPicture.h"

#include <turbojpeg.h>

namespace lip {

namespace {
// Owns one decoder or encoder and destroys it on scope exit. Copying is disabled because two
// owners would destroy the same handle twice.
struct Handle {
    tjhandle h;
    explicit Handle(tjhandle handle) : h(handle) {}
    ~Handle() {
        if (h) tjDestroy(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

// Callers may pass a null error when they don't want the reason.
bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}
}  // namespace

std::shared_ptr<Texture2D> JpegPicture::Decode(std::string_view bytes, std::string* error, std::string name) {
    // Every JPEG starts with a start-of-image marker followed by another marker.
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xD8 || static_cast<unsigned char>(bytes[2]) != 0xFF) {
        Fail(error, "not a JPEG picture");
        return nullptr;
    }
    Handle tj(tjInitDecompress());
    if (!tj.h) {
        Fail(error, "the JPEG decoder could not start");
        return nullptr;
    }
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.h, data, size, &width, &height, &subsampling, &colorspace) != 0) {
        Fail(error, std::string("the JPEG header does not read: ") + tjGetErrorStr2(tj.h));
        return nullptr;
    }
    if (width < 1 || height < 1) {
        Fail(error, "the JPEG header gives no picture size");
        return nullptr;
    }
    if (width > kMaxSide || height > kMaxSide) {
        Fail(error, "the picture is " + std::to_string(width) + " x " + std::to_string(height) + ", over the " +
                        std::to_string(kMaxSide) + " x " + std::to_string(kMaxSide) + " limit");
        return nullptr;
    }
    // The side limit above bounds this allocation at 4096 * 4096 * 4 bytes, or 64 MiB.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // A truncated or damaged stream is a warning to libjpeg-turbo, which fills the rest with grey; here it is a
    // failure, so a half picture never shows.
    const int flags = TJFLAG_BOTTOMUP | TJFLAG_STOPONWARNING;
    // The pitch is width * 4 bytes, so rows are packed without padding and fill the buffer
    // exactly.
    if (tjDecompress2(tj.h, data, size, rgba.data(), width, width * 4, height, TJPF_RGBA, flags) != 0) {
        Fail(error, std::string("the JPEG data does not decode: ") + tjGetErrorStr2(tj.h));
        return nullptr;
    }
    auto texture = std::make_shared<Texture2D>(width, height, TextureFormat::RGBA32, false, std::move(name));
    if (!texture->LoadRawTextureData(rgba)) {
        Fail(error, "the decoded picture does not fit its texture");
        return nullptr;
    }
    // Clears a message left over from an earlier call that used the same string.
    if (error) error->clear();
    return texture;
}

std::string JpegPicture::Encode(int width, int height, const std::vector<uint8_t>& rgba, int quality) {
    // The length must match exactly, since the compressor reads width * height * 4 bytes without
    // knowing the vector's size.
    if (width < 1 || height < 1 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return {};
    Handle tj(tjInitCompress());
    if (!tj.h) return {};
    // A null buffer makes the library allocate the output itself. It therefore has to be copied
    // out and released with tjFree, on failure as well.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // With no flags the first row is the top one, while Decode returns the bottom row first, so
    // feeding decoded pixels straight back in flips the picture.
    int rc = tjCompress2(tj.h, rgba.data(), width, width * 4, height, TJPF_RGBA, &out, &outSize, TJSAMP_420, quality,
                         0);
    std::string bytes;
    if (rc == 0 && out) bytes.assign(reinterpret_cast<const char*>(out), outSize);
    tjFree(out);
    return bytes;
}

}  // namespace lip
