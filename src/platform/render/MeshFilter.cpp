/*
 * Registers the mesh component, describes its one field for loading, and swaps a shared mesh for a
 * private copy on first request.
 */
#include "platform/render/MeshFilter.h"

#include "platform/assets/Assets.h"
#include "platform/assets/Mesh.h"
#include "platform/core/ComponentType.h"

namespace lip {

LIP_REGISTER_COMPONENT(MeshFilter)

void MeshFilter::Describe(Fields<MeshFilter>& f) {
    f.About("The mesh a MeshRenderer draws.")
        .Field("mesh", &MeshFilter::sharedMesh,
               "a built-in mesh by name (listed in docs/level-authoring.md) or assets/meshes/<name>.json");
}

Mesh* MeshFilter::mesh() {
    // The flag limits copying to once; a null mesh stays null and leaves it unset.
    if (sharedMesh && !ownCopy_) {
        sharedMesh = std::make_shared<Mesh>(*sharedMesh);
        ownCopy_ = true;
    }
    return sharedMesh.get();
}

}  // namespace lip
