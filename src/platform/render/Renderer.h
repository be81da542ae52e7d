#pragma once
// Base of the components that draw. Renderers share their materials; the first write through materials() or
// material() gives this renderer its own copies, so one object's tint never leaks into another's.
#include <memory>
#include <vector>

#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/motion/AnimationTarget.h"

namespace lip {

class Material;

// Clips may drive "material.<colour property>" (e.g. "material._Color"), on this renderer's own copy.
class Renderer : public Component, public AnimationTarget {
    LIP_COMPONENT(Renderer, Component)
public:
    int sortingOrder = 0;

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return sharedMaterials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);

    // Per-object copies, made on first use.
    const std::vector<std::shared_ptr<Material>>& materials();
    Material* material();
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);
    bool hasOwnMaterials() const { return ownCopies_; }

    static void Describe(Fields<Renderer>& f);

    int FindAnimatedProperty(std::string_view property, int& width) override;
    void SetAnimatedProperty(int id, const float* values, int count) override;

private:
    std::vector<std::string> animatedColors_;
    std::vector<std::shared_ptr<Material>> sharedMaterials_;
    bool ownCopies_ = false;
};

}  // namespace lip
