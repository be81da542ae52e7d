#pragma once
// Draws the MeshFilter's mesh on the same object, one material per sub-mesh.
#include <cstdint>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/Renderer.h"

namespace lip {

class MeshFilter;

class MeshRenderer : public Renderer {
    LIP_COMPONENT(MeshRenderer, Renderer)
public:
    // The sibling filter, looked up again only when the object's component list has changed since the last call:
    // the renderer asks for it every frame, and a search of the components was a good part of gathering.
    MeshFilter* filter() const;
    // The filter filter() would give, when it is known without a search; else null. For passes that fetch ahead.
    MeshFilter* knownFilter() const {
        const GameObject* go = gameObject();
        return go && filterRevision_ == go->componentsRevision() ? filter_ : nullptr;
    }

    // Where the window pass keeps this renderer's GPU copy of its mesh, so it finds it without a lookup each frame;
    // the pass trusts it only while the key it stored stands.
    struct GpuSlot {
        uint64_t key = 0;
        const void* mesh = nullptr;
        void* gpu = nullptr;
        // The mesh's box placed in the world (centre and half extents), for the view test, at the transform's
        // world revision and from the local box it was placed from; and the normal matrix for that revision.
        uint64_t worldRevision = 0;
        Vector3 boxMin, boxMax, centre, extent;
        float normal[9] = {};  // the normal matrix, column-major, at the same revision
    };
    mutable GpuSlot gpuSlot;

private:
    mutable MeshFilter* filter_ = nullptr;
    mutable uint64_t filterRevision_ = 0;  // the object's components revision filter_ was found under; 0: never
};

}  // namespace lip
