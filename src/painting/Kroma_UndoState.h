#pragma once
// A snapshot of a texture's size and pixels that can be written back.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/assets/Texture2D.h"

namespace lip {

class Kroma_UndoState {
public:
    std::shared_ptr<Texture2D> Texture;
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<Color32> Pixels;

    Kroma_UndoState() = default;
    explicit Kroma_UndoState(std::shared_ptr<Texture2D> texture);
    // Restores the recorded size and pixels and uploads.
    void Perform();
};

}  // namespace lip
