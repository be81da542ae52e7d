#pragma once
// Holds the mesh a MeshRenderer on the same object draws (and a mesh collider may use).
#include <memory>

#include "platform/core/Component.h"

namespace lip {

class Mesh;

class MeshFilter : public Component {
    LIP_COMPONENT(MeshFilter, Component)
public:
    std::shared_ptr<Mesh> sharedMesh;
    // This object's own copy, made on first use.
    Mesh* mesh();
    static void Describe(Fields<MeshFilter>& f);

private:
    bool ownCopy_ = false;
};

}  // namespace lip
