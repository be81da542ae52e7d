/*
 * Changes an object's own state and hands what concerns others to its World through world_.
 * SetActive stores the flag first and then notifies the World. AddComponent builds a component
 * with its type's factory, and Attach passes ownership on to the World.
 */
#include "platform/core/GameObject.h"

#include "platform/core/ComponentType.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace lip {

GameObject::~GameObject() {
    // Components go in reverse order so the Transform, which others may read, goes last.
    while (!components_.empty()) components_.pop_back();
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("layer " + std::to_string(layer) + " out of range 0-31 on \"" + Path() + "\"");
        return;
    }
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (world_) world_->OnActiveChanged(this);
}

void GameObject::Attach(std::unique_ptr<Component> c, const PassRunner* passes) {
    if (world_) world_->AttachComponent(this, std::move(c), passes);
}

Component* GameObject::AddComponent(const ComponentType& type) {
    // The object has one Transform, kept at components_[0], so a second is refused along with
    // types that have no factory.
    if (!type.create || &type == &Transform::StaticType()) {
        Log::Error("cannot add component " + type.name + " to \"" + Path() + "\": the type cannot be created");
        return nullptr;
    }
    auto c = type.create();
    Component* raw = c.get();
    Attach(std::move(c), type.passes);
    return raw;
}

std::string GameObject::Path() const {
    std::string p = name;
    // Ancestors are prepended while climbing: "Leaf", then "Child/Leaf", then "Root/Child/Leaf".
    for (Transform* t = transform_ ? transform_->parent() : nullptr; t; t = t->parent()) p = t->gameObject()->name + "/" + p;
    return p;
}

}  // namespace lip
