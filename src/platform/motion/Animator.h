#pragma once
// Plays an AnimatorController on its object: parameters (bool, trigger, int, float) drive transitions between
// states, each state plays a clip on the object and its children, and clip events call methods by name on the
// object's components. A disabled animator does nothing at all: its clip holds and its events wait, while
// parameters may still be set.
//
// The controller comes from the scene, embedded as "controller" or from a file in assets/animators named by
// "controllerFile". The animators advance in the engine's animate phase (AnimatorSystem), on game time or, with
// updateMode UnscaledTime, on real time, so a hint can move while the game is held at time scale 0.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/motion/AnimatorController.h"

namespace lip {

enum class AnimatorUpdateMode { Normal, UnscaledTime };
template <>
struct EnumNames<AnimatorUpdateMode> {
    static constexpr bool defined = true;
    static constexpr std::string_view names[] = {"Normal", "UnscaledTime"};
};

class AnimationTarget;

class Animator : public Component {
    LIP_COMPONENT(Animator, Component)
public:
    AnimatorController controller;  // from the scene; ignored when controllerFile is set
    std::string controllerFile;     // relative to assets/animators, ".json" may be left out
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    float speed = 1;

    ~Animator() override;

    // Replaces the controller and restarts in its default state; parameters take their defaults.
    void SetController(std::shared_ptr<const AnimatorController> c);

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Jumps to a state at once, at the given normalised time.
    void Play(std::string_view state, float normalizedTime = 0);
    std::string currentStateName() const;
    bool IsInState(std::string_view state) const;
    // Time in the current state over the clip's duration; grows past 1 while a clip holds or loops.
    float normalizedTime() const;

    // One step: transitions, then time, events and the pose. The animator system calls it each frame.
    void Advance(float deltaTime);

    static void Describe(Fields<Animator>& f) {
        f.Field("controller", &Animator::controller).Field("controllerFile", &Animator::controllerFile)
            .Field("updateMode", &Animator::updateMode).Field("speed", &Animator::speed);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Compiled;  // the controller's tables, shared by every animator that plays the same controller
    struct Binding {
        enum class Kind : uint8_t { Position, Euler, Scale, Active, Target } kind = Kind::Position;
        Handle object;                       // the animated object (self or a child)
        Handle component;                    // Kind::Target: the component that takes the values
        AnimationTarget* target = nullptr;   // valid while `component` resolves
        int id = -1;
        int width = 0;
        const AnimationCurve* curve = nullptr;
    };
    static constexpr int kInlineParams = 8;

    void Build();
    void Enter(int state, float normalizedTime);
    bool TryTransitions();
    const std::vector<Binding>& Bindings(int state);
    void ApplyPose(int state, float time);
    void FireEvents(int state, float from, float to);
    void CallEvent(const std::string& function);
    int ParameterIndex(std::string_view name, const char* use) const;
    std::string Where() const;

    std::shared_ptr<const AnimatorController> source_;
    std::shared_ptr<const Compiled> compiled_;
    // Parameter values; the first few live inside the animator, so an idle frame touches no other memory.
    float inlineParams_[kInlineParams] = {};
    std::vector<float> moreParams_;
    float* params_ = inlineParams_;
    std::vector<std::vector<Binding>> bindings_;  // per state, made when the state first plays
    std::vector<bool> bound_;
    int current_ = -1;
    float time_ = 0;  // seconds in the current state
    bool built_ = false;
};

}  // namespace lip
