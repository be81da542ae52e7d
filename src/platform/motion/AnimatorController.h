#pragma once
// A state machine as data: parameters, states that each play one clip, and transitions that fire on parameter
// conditions. A trigger stays set until a transition that tests it fires, and that transition consumes it.
//
//   {"parameters": [{"name": "Action", "type": "Trigger"}],
//    "defaultState": "Idle",
//    "states": [{"name": "Idle"}, {"name": "Pulse", "clip": {...}}],
//    "transitions": [{"from": "*", "to": "Pulse", "conditions": [{"parameter": "Action", "mode": "If"}]},
//                    {"from": "Pulse", "to": "Idle", "hasExitTime": true, "exitTime": 1}]}
//
// "from": "*" is any state. Transitions are tried any-state ones first, then those of the current state, each
// in file order; the first whose conditions hold (and whose exit time has come, if it has one) fires. A
// transition switches at once: states do not cross-fade. A transition with neither conditions nor an exit time
// would fire every frame, so it is given an exit time of 1.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/AnimationClip.h"

namespace lip {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
template <>
struct EnumNames<AnimatorParameterType> {
    static constexpr bool defined = true;
    static constexpr std::string_view names[] = {"Float", "Int", "Bool", "Trigger"};
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
template <>
struct EnumNames<AnimatorConditionMode> {
    static constexpr bool defined = true;
    static constexpr std::string_view names[] = {"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"};
};

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultValue = 0;  // bools and triggers: non-zero is set

    static void Describe(RecordFields<AnimatorParameter>& f) {
        f.Field("name", &AnimatorParameter::name).Field("type", &AnimatorParameter::type)
            .Field("default", &AnimatorParameter::defaultValue);
    }
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;

    static void Describe(RecordFields<AnimatorCondition>& f) {
        f.Field("parameter", &AnimatorCondition::parameter).Field("mode", &AnimatorCondition::mode)
            .Field("threshold", &AnimatorCondition::threshold);
    }
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;  // an empty clip holds the pose
    float speed = 1;

    static void Describe(RecordFields<AnimatorState>& f) {
        f.Field("name", &AnimatorState::name).Field("clip", &AnimatorState::clip).Field("speed", &AnimatorState::speed);
    }
};

struct AnimatorTransition {
    std::string from;  // "*": any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time of the source state
    bool canTransitionToSelf = true;  // any-state transitions only

    static void Describe(RecordFields<AnimatorTransition>& f) {
        f.Field("from", &AnimatorTransition::from).Field("to", &AnimatorTransition::to)
            .Field("conditions", &AnimatorTransition::conditions).Field("hasExitTime", &AnimatorTransition::hasExitTime)
            .Field("exitTime", &AnimatorTransition::exitTime)
            .Field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf);
    }
};

struct AnimatorController {
    std::vector<AnimatorParameter> parameters;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    // Loads a controller file once and shares it; null (with an error naming the file) when it cannot be read.
    static std::shared_ptr<const AnimatorController> LoadFile(const std::filesystem::path& file);
    // The same without the cache.
    static std::shared_ptr<const AnimatorController> ReadFile(const std::filesystem::path& file);

    static void Describe(RecordFields<AnimatorController>& f) {
        f.Field("parameters", &AnimatorController::parameters).Field("defaultState", &AnimatorController::defaultState)
            .Field("states", &AnimatorController::states).Field("transitions", &AnimatorController::transitions);
    }
};

}  // namespace lip
