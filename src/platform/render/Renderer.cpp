/*
 * Keeps a renderer's material list in one vector that holds either shared materials or this
 * renderer's own copies, with ownCopies_ telling which. Asking through material() or materials()
 * turns shared entries into copies, and the SetShared calls clear the flag again. Animated colours
 * are looked up once by name, then written by id.
 */
#include "platform/render/Renderer.h"

#include "platform/assets/Assets.h"
#include "platform/assets/Material.h"
#include "platform/core/ComponentType.h"

namespace lip {

LIP_REGISTER_COMPONENT(Renderer)

void Renderer::Describe(Fields<Renderer>& f) {
    f.Field("materials", &Renderer::sharedMaterials_, "material names from assets/materials, one per sub-mesh")
        .Field("sortingOrder", &Renderer::sortingOrder);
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
    // With the flag cleared, the next materials() copies the whole list again, not only the first
    // entry.
    ownCopies_ = false;
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    if (!ownCopies_) {
        // Null entries stay null, so the indices still match the sub-meshes.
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

// Ids: even numbers are material colours; subclasses use odd ones.
int Renderer::FindAnimatedProperty(std::string_view property, int& width) {
    constexpr std::string_view prefix = "material.";
    if (property.substr(0, prefix.size()) != prefix || property.size() == prefix.size()) return -1;
    std::string name(property.substr(prefix.size()));
    width = 4;
    for (size_t i = 0; i < animatedColors_.size(); ++i)
        if (animatedColors_[i] == name) return static_cast<int>(i) * 2;
    // The id is the list position times two, so the second colour asked for gets 2. Entries are
    // not removed, which keeps ids handed out earlier valid.
    animatedColors_.push_back(std::move(name));
    return static_cast<int>(animatedColors_.size() - 1) * 2;
}

void Renderer::SetAnimatedProperty(int id, const float* values, int count) {
    if (id < 0 || id % 2 != 0 || static_cast<size_t>(id / 2) >= animatedColors_.size()) return;
    Material* m = material();
    if (!m) return;
    const std::string& name = animatedColors_[static_cast<size_t>(id / 2)];
    Color c = m->GetColor(name);
    float* ch[4] = {&c.r, &c.g, &c.b, &c.a};
    // Channels beyond count keep the material's present value: with count 3 the alpha stays.
    for (int i = 0; i < count && i < 4; ++i) *ch[i] = values[i];
    m->SetColor(name, c);
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    sharedMaterials_ = std::move(materials);
    // Marks the given materials as already own, so materials() hands them out without copying.
    ownCopies_ = true;
}

}  // namespace lip
