#pragma once
// Draws the MeshFilter's mesh on the same object, one material per sub-mesh.
#include "platform/render/Renderer.h"

namespace lip {

class MeshRenderer : public Renderer {
    LIP_COMPONENT(MeshRenderer, Renderer)
};

}  // namespace lip
