/*
 * Keeps a renderer's material list and makes private copies on demand. The shared accessors work
 * on the list as it stands, while the first materials() or material() call replaces its entries
 * with copies. ownCopies_ records this, so later calls return the same copies.
 */
#include "platform/Renderer.h"

#include "platform/Assets.h"
#include "platform/ComponentType.h"
#include "platform/Material.h"

namespace lip {

LIP_REGISTER_COMPONENT(Renderer)

void Renderer::Describe(Fields<Renderer>& f) {
    f.Field("materials", &Renderer::sharedMaterials_).Field("sortingOrder", &Renderer::sortingOrder);
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    sharedMaterials_ = std::move(materials);
    ownCopies_ = false;
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return sharedMaterials_.empty() ? nullptr : sharedMaterials_.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (sharedMaterials_.empty()) sharedMaterials_.push_back(std::move(material));
    else sharedMaterials_.front() = std::move(material);
    // The next materials() call copies every entry again, not just the front one.
    ownCopies_ = false;
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    if (!ownCopies_) {
        // Null slots stay null, so the indices do not shift.
        for (auto& m : sharedMaterials_)
            if (m) m = std::make_shared<Material>(*m);
        ownCopies_ = true;
    }
    return sharedMaterials_;
}

Material* Renderer::material() {
    auto& m = materials();
    return m.empty() ? nullptr : m.front().get();
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    sharedMaterials_ = std::move(materials);
    // The given materials count as private already, so materials() returns them uncopied.
    ownCopies_ = true;
}

}  // namespace lip
