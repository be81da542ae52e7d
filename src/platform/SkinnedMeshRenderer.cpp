/*
 * Stores blend shape weights for a shared mesh and bakes the posed mesh from them.
 * SetBlendShapeWeight only marks the pose as stale; posedMesh does the baking when next asked, so
 * several weight changes cost one bake.
 */
#include "platform/SkinnedMeshRenderer.h"

#include "platform/Assets.h"
#include "platform/ComponentType.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Mesh.h"

namespace lip {

LIP_REGISTER_COMPONENT(SkinnedMeshRenderer)

void SkinnedMeshRenderer::Describe(Fields<SkinnedMeshRenderer>& f) {
    f.Field("mesh", &SkinnedMeshRenderer::sharedMesh).Field("blendShapeWeights", &SkinnedMeshRenderer::weights_);
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    // The list may be shorter than the mesh's shape count, so a weight never set reads as 0, like
    // an index out of range.
    return index >= 0 && index < static_cast<int>(weights_.size()) ? weights_[static_cast<size_t>(index)] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    int count = sharedMesh ? sharedMesh->blendShapeCount() : 0;
    if (index < 0 || index >= count) {
        Log::Error("SetBlendShapeWeight: index " + std::to_string(index) + " out of range (" + std::to_string(count) +
                   " blend shapes) on \"" + gameObject()->Path() + "\"");
        return;
    }
    // Grows to the full count at once: with 5 shapes and an empty list, setting index 3 gives five
    // entries, the others 0.
    if (weights_.size() < static_cast<size_t>(count)) weights_.resize(static_cast<size_t>(count), 0.0f);
    // An unchanged weight must not set dirty_, or the next posedMesh call would bake for nothing.
    if (weights_[static_cast<size_t>(index)] == weight) return;
    weights_[static_cast<size_t>(index)] = weight;
    dirty_ = true;
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
    if (sharedMesh) sharedMesh->BakeMesh(weights_, out);
}

const Mesh* SkinnedMeshRenderer::posedMesh() {
    if (!sharedMesh) return nullptr;
    // A swapped mesh is noticed by its address, since sharedMesh can be assigned without passing
    // through a setter here. Each bake reuses the same posed_ object, so a pointer returned
    // earlier shows the new pose.
    if (dirty_ || posedFrom_ != sharedMesh.get() || !posed_) {
        if (!posed_) posed_ = std::make_shared<Mesh>();
        sharedMesh->BakeMesh(weights_, *posed_);
        posedFrom_ = sharedMesh.get();
        dirty_ = false;
    }
    return posed_.get();
}

}  // namespace lip
