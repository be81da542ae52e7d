// Feeds arbitrary bytes to the path a downloaded in-house ad picture takes: the JPEG decoder with its size cap,
// then the copy into a sprite. Nothing may crash; a refused picture must say why, and an accepted one must be
// within the cap and become a sprite of its own size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/assets/JpegPicture.h"
#include "platform/core/Log.h"
#include "services/VexoBridge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        lip::Log::SetEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    std::string error;
    auto texture = lip::JpegPicture::Decode(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!texture) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (texture->width() > lip::JpegPicture::kMaxSide || texture->height() > lip::JpegPicture::kMaxSide) std::abort();
    auto sprite = lip::VexoBridge::ConvertTextureToSprite(texture);
    if (!sprite || sprite->texture->width() != texture->width() || sprite->texture->height() != texture->height())
        std::abort();
    return 0;
}
