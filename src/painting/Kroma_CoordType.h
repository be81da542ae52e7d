#pragma once
#include <cstdint>

namespace lip {

// Which of a mesh's two texture-coordinate sets a painted texture is addressed by.
enum class Kroma_CoordType : int32_t {
    UV1 = 0,
    UV2 = 1,
};

}  // namespace lip
