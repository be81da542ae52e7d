/*
 * Poses a mesh by blend-shape weights and keeps the result until it goes stale. Clips and direct
 * callers both end in SetBlendShapeWeight, which marks the pose dirty only on a real change, and
 * posedMesh() bakes again at the next request.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/assets/Assets.h"
#include "platform/assets/Mesh.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace lip {

LIP_REGISTER_COMPONENT(SkinnedMeshRenderer)
LIP_TRACK_LIVE(SkinnedMeshRenderer);

void SkinnedMeshRenderer::Describe(Fields<SkinnedMeshRenderer>& f) {
    f.Field("mesh", &SkinnedMeshRenderer::sharedMesh).Field("blendShapeWeights", &SkinnedMeshRenderer::weights_);
}

int SkinnedMeshRenderer::FindAnimatedProperty(std::string_view property, int& width) {
    constexpr std::string_view prefix = "blendShape.";
    if (property.substr(0, prefix.size()) != prefix) return Renderer::FindAnimatedProperty(property, width);
    std::string_view digits = property.substr(prefix.size());
    int index = 0;
    // At most four digits, so the index stays within 9999 and neither it nor the id can overflow.
    if (digits.empty() || digits.size() > 4) return -1;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') return -1;
        index = index * 10 + (ch - '0');
    }
    width = 1;
    // Odd ids keep clear of Renderer's even colour ids: shape 3 becomes 7, and SetAnimatedProperty
    // gets it back as (7 - 1) / 2.
    return index * 2 + 1;
}

void SkinnedMeshRenderer::SetAnimatedProperty(int id, const float* values, int count) {
    if (id % 2 == 0) {
        Renderer::SetAnimatedProperty(id, values, count);
        return;
    }
    if (count >= 1) SetBlendShapeWeight((id - 1) / 2, values[0]);
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && index < static_cast<int>(weights_.size()) ? weights_[static_cast<size_t>(index)] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    int count = sharedMesh ? sharedMesh->blendShapeCount() : 0;
    if (index < 0 || index >= count) {
        Log::Error("SetBlendShapeWeight: index " + std::to_string(index) + " out of range (" + std::to_string(count) +
                   " blend shapes) on \"" + gameObject()->Path() + "\"");
        return;
    }
    // The list grows to the mesh's count at the first valid write; until then GetBlendShapeWeight
    // answers 0 for the entries it lacks.
    if (weights_.size() < static_cast<size_t>(count)) weights_.resize(static_cast<size_t>(count), 0.0f);
    if (weights_[static_cast<size_t>(index)] == weight) return;
    weights_[static_cast<size_t>(index)] = weight;
    dirty_ = true;
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
    if (sharedMesh) sharedMesh->BakeMesh(weights_, out);
}

const Mesh* SkinnedMeshRenderer::posedMesh() {
    if (!sharedMesh) return nullptr;
    // Comparing the source pointer catches a swapped sharedMesh even when no weight changed. The
    // posed mesh is reused, so a later bake changes the contents behind a pointer returned
    // earlier.
    if (dirty_ || posedFrom_ != sharedMesh.get() || !posed_) {
        if (!posed_) posed_ = std::make_shared<Mesh>();
        sharedMesh->BakeMesh(weights_, *posed_);
        posedFrom_ = sharedMesh.get();
        dirty_ = false;
    }
    return posed_.get();
}

}  // namespace lip
