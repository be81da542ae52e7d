#pragma once
// Pictures that arrive from outside as JPEG bytes, decoded with libjpeg-turbo into RGBA textures. The header is
// read first and anything larger than the cap is refused before a pixel is decoded, so a small file cannot claim
// a huge picture and exhaust memory. The encoder is for tools and tests that need real JPEG files.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Texture2D.h"

namespace lip {

class JpegPicture {
public:
    static constexpr int kMaxSide = 4096;

    // An RGBA32 texture without mips, bottom row first like every texture; null with the reason in `error` for
    // bytes that are not a JPEG, a picture over kMaxSide on either side, or data that does not decode whole.
    static std::shared_ptr<Texture2D> Decode(std::string_view bytes, std::string* error, std::string name = {});

    // Encodes top-row-first RGBA bytes (width * height * 4) as a baseline JPEG; empty on failure.
    static std::string Encode(int width, int height, const std::vector<uint8_t>& rgba, int quality = 90);
};

}  // namespace lip
