#pragma once
// Base of every behaviour placed on a scene object. The engine calls the lifecycle hooks in this order:
// Awake (first time the object is active), OnEnable, Start (before the first Update), Update, LateUpdate,
// OnDisable, OnDestroy. A class only joins the Update, LateUpdate and OnGUI passes if it overrides them.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace lip {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct ComponentType;
template <class C>
class Fields;

enum ComponentPhase : unsigned {
    kPhaseUpdate = 1u << 0,
    kPhaseLateUpdate = 1u << 1,
    kPhaseGui = 1u << 2,
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;
    // Live, started and not being destroyed: what the Update and LateUpdate passes test.
    bool InPasses() const { return inPasses_; }

    template <class T>
    T* GetComponent() const;

    // Routines run on this component; they stop when its object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle h);
    void StopAllRoutines();

    // Delayed calls of methods registered by name in the class's field description, on game time.
    void Invoke(const std::string& method, float delay);
    void InvokeEvery(const std::string& method, float delay, float rate);
    void CancelInvoke(const std::string& method);
    void CancelInvoke();
    bool IsInvoking(const std::string& method) const;
    bool IsInvoking() const;

    virtual const ComponentType& Type() const;
    static const ComponentType& StaticType();

    // Components of one size share slabs, so a pass over many of them walks packed memory.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // The scene checker asks each component of a file it checks, built inert, whether what its fields point at
    // can do what they are used for (a button's method, a manager's table); each fault is one line.
    virtual void CheckBindings(std::vector<std::string>& /*errors*/) const {}
    // Once a loaded or copied tree has all its fields, before anything in it wakes, parents before children:
    // values that depend on other objects' fields are settled here, whether or not the object is active.
    virtual void OnFieldsLoaded() {}
    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnGUI() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    const struct PassRunner* passes_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // OnEnable delivered and OnDisable not yet
    bool started_ = false;
    bool onDestroyCalled_ = false;
    bool inPasses_ = false;  // live, started and not dying: the one flag Update and LateUpdate test
};

// Detects which optional passes a class overrides, from the declaring class of each hook.
template <class T>
constexpr unsigned PhaseMaskOf() {
    unsigned m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kPhaseUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kPhaseLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) m |= kPhaseGui;
    return m;
}

void ReportCallbackError(Component* c, const char* hook, const char* what);
// True when the component's class is `type` or derives from it.
bool ComponentIsA(const Component* c, const ComponentType& type);

// The Update and LateUpdate passes run class by class, each class through a loop made for it, so the calls are
// direct rather than virtual. A list grown during its own pass is re-read by index; the new entries wait.
struct PassRunner {
    unsigned mask;
    void (*update)(std::vector<Component*>& list, size_t count);
    void (*lateUpdate)(std::vector<Component*>& list, size_t count);
};

namespace detail {
template <class T, bool Late>
void RunPass(std::vector<Component*>& list, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (!c->InPasses()) continue;
        try {
            if constexpr (Late) static_cast<T*>(c)->T::LateUpdate();
            else static_cast<T*>(c)->T::Update();
        } catch (const std::exception& e) {
            ReportCallbackError(c, Late ? "LateUpdate" : "Update", e.what());
        }
    }
}
}  // namespace detail

template <class T>
const PassRunner* PassRunnerOf() {
    static const PassRunner runner = [] {
        PassRunner r{PhaseMaskOf<T>(), nullptr, nullptr};
        if constexpr ((PhaseMaskOf<T>() & kPhaseUpdate) != 0) r.update = &detail::RunPass<T, false>;
        if constexpr ((PhaseMaskOf<T>() & kPhaseLateUpdate) != 0) r.lateUpdate = &detail::RunPass<T, true>;
        return r;
    }();
    return &runner;
}

}  // namespace lip

// Declares a component class's type; pair with LIP_REGISTER_COMPONENT in its source file.
#define LIP_COMPONENT(Class, Base)                                                   \
public:                                                                             \
    using BaseType = Base;                                                          \
    using SelfType = Class;                                                         \
    static const ::lip::ComponentType& StaticType();                                \
    const ::lip::ComponentType& Type() const override { return StaticType(); }      \
                                                                                    \
private:
