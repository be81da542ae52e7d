#pragma once
// A scene object: name, tag, layer, its own active flag, a Transform and its components. Its scene owns it; the
// object owns its components. Destroy is deferred to the end of the frame; SetActive takes effect at once.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace lip {

class Scene;
class World;

// Component lookups run every frame, so classes with their own description are matched through it (a short walk
// of base pointers); only other types, such as mixed-in interfaces, pay for a dynamic_cast.
template <class T>
T* CastComponent(Component* c) {
    if constexpr (requires { typename T::SelfType; }) {
        if constexpr (std::is_same_v<typename T::SelfType, T>)
            return ComponentIsA(c, T::StaticType()) ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    } else {
        return dynamic_cast<T*>(c);
    }
}

class GameObject final : public Object {
public:
    std::string name;
    std::string tag = "Untagged";

    ~GameObject() override;

    int layer() const { return layer_; }
    void SetLayer(int layer);  // 0-31; others are refused with an error
    bool CompareTag(std::string_view t) const { return tag == t; }

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    template <class T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        Attach(std::move(c), PassRunnerOf<T>());
        return raw;
    }
    // By registered type; null (and an error) for abstract or unknown types.
    Component* AddComponent(const ComponentType& type);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->IsDestroyPending())
                if (auto* t = CastComponent<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->IsDestroyPending())
                if (auto* t = CastComponent<T>(c.get())) out.push_back(t);
        return out;
    }
    // Searches this object, then its descendants depth first. Inactive objects only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitSubtree(includeInactive, [&](const GameObject* go) {
            found = go->GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitSubtree(includeInactive, [&](const GameObject* go) {
            for (T* t : go->GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    // Searches this object, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (Transform* t = transform_; t; t = t->parent())
            if (T* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Moves on whenever a component joins, is marked for destroy or leaves, so a pointer to a sibling found
    // under one revision may be kept and trusted while the revision stands.
    uint64_t componentsRevision() const { return componentsRevision_; }

    // "Root/Child/Leaf", for logs and the state dump.
    std::string Path() const;

private:
    friend class World;
    friend class Component;
    friend class Transform;
    GameObject() = default;
    void Attach(std::unique_ptr<Component> c, const PassRunner* passes);
    // fn returns false to stop the walk.
    template <class Fn>
    bool VisitSubtree(bool includeInactive, Fn&& fn) const {
        if (!includeInactive && !activeInHierarchy_) return true;
        if (!fn(this)) return false;
        for (Transform* child : transform_->children())
            if (!child->gameObject()->VisitSubtree(includeInactive, fn)) return false;
        return true;
    }

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;  // [0] is the Transform
    uint64_t componentsRevision_ = 1;
    Scene* scene_ = nullptr;
    World* world_ = nullptr;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool keepAcrossScenes_ = false;
    bool constructing_ = false;  // inert until the builder finishes wiring it
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

}  // namespace lip
