#pragma once
// Draws a mesh posed by blend-shape weights (0-100 each), e.g. a face's blink and lips. Clips may drive
// "blendShape.<index>" as well as the material colours every renderer takes.
#include <memory>
#include <vector>

#include "platform/render/Renderer.h"

namespace lip {

class Mesh;

class SkinnedMeshRenderer : public Renderer {
    LIP_COMPONENT(SkinnedMeshRenderer, Renderer)
public:
    std::shared_ptr<Mesh> sharedMesh;

    float GetBlendShapeWeight(int index) const;
    // Out-of-range indices are reported and ignored.
    void SetBlendShapeWeight(int index, float weight);
    const std::vector<float>& blendShapeWeights() const { return weights_; }
    // The mesh as currently posed; rebuilt only after a weight or the mesh changed.
    const Mesh* posedMesh();
    void BakeMesh(Mesh& out) const;

    static void Describe(Fields<SkinnedMeshRenderer>& f);

    int FindAnimatedProperty(std::string_view property, int& width) override;
    void SetAnimatedProperty(int id, const float* values, int count) override;

private:
    std::vector<float> weights_;
    std::shared_ptr<Mesh> posed_;
    const Mesh* posedFrom_ = nullptr;
    bool dirty_ = true;
};

}  // namespace lip
