/*
 * Swaps the filter's shared mesh for a private copy the first time mesh() is called, so edits
 * through that pointer leave other users of the mesh alone.
 */
#include "platform/MeshFilter.h"

#include "platform/Assets.h"
#include "platform/ComponentType.h"
#include "platform/Mesh.h"

namespace lip {

LIP_REGISTER_COMPONENT(MeshFilter)

void MeshFilter::Describe(Fields<MeshFilter>& f) { f.Field("mesh", &MeshFilter::sharedMesh); }

Mesh* MeshFilter::mesh() {
    // A null mesh stays null and leaves ownCopy_ unset, so a mesh assigned later is still copied.
    if (sharedMesh && !ownCopy_) {
        sharedMesh = std::make_shared<Mesh>(*sharedMesh);
        ownCopy_ = true;
    }
    return sharedMesh.get();
}

}  // namespace lip
