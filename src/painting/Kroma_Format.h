#pragma once
#include <cstdint>

namespace lip {

// Storage of a canvas created at start-up; Kroma_Helper::GetTextureFormat maps it to a texture format.
enum class Kroma_Format : int32_t {
    TruecolorRGBA = 0,
    TruecolorRGB = 1,
    TruecolorA = 2,
};

}  // namespace lip
