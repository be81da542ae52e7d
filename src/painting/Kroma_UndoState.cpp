/*
 * Copies a texture's size and pixels on construction and writes them back in Perform, which keeps
 * the copy and so can run again.
 */
#include "painting/Kroma_UndoState.h"

namespace lip {

Kroma_UndoState::Kroma_UndoState(std::shared_ptr<Texture2D> texture) : Texture(std::move(texture)) {
    if (!Texture) return;
    Width = Texture->width();
    Height = Texture->height();
    Pixels = Texture->GetPixels32();
}

void Kroma_UndoState::Perform() {
    if (!Texture) return;
    // The size goes back first, because the recorded pixels fit only the recorded dimensions.
    if (Texture->width() != Width || Texture->height() != Height) Texture->Resize(Width, Height);
    Texture->SetPixels32(Pixels);
    Texture->Apply();
}

}  // namespace lip
