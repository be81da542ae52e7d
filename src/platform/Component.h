#pragma once
// Base of every behaviour placed on a scene object. The engine calls the lifecycle hooks in this order:
// Awake (first time the object is active), OnEnable, Start (before the first Update), Update, LateUpdate,
// OnDisable, OnDestroy. A class only joins the Update, LateUpdate and OnGUI passes if it overrides them.
#include <string>
#include <string_view>

#include "platform/Object.h"
#include "platform/Routine.h"

namespace lip {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct ComponentType;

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

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    unsigned phaseMask_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;     // OnEnable delivered and OnDisable not yet
    bool started_ = false;
    bool onDestroyCalled_ = false;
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

}  // namespace lip

// Declares a component class's type; pair with LIP_REGISTER_COMPONENT in its source file.
#define LIP_COMPONENT(Class, Base)                                                   \
public:                                                                             \
    using BaseType = Base;                                                          \
    static const ::lip::ComponentType& StaticType();                                \
    const ::lip::ComponentType& Type() const override { return StaticType(); }      \
                                                                                    \
private:
