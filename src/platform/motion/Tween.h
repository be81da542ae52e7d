#pragma once
// One running tween, as the manager stores it, and TweenRef, the small handle that callers keep to adjust or
// cancel it. A tween is bound to its target object by handle: once the target is destroyed the tween ends
// without calling anything.
#include <cstdint>
#include <functional>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/motion/Ease.h"

namespace lip {

class GameObject;
class Transform;

enum class TweenKind : uint8_t {
    Move,         // world position, the axes in `axes`
    MoveLocal,    // local position, the axes in `axes`
    Rotate,       // world rotation to Euler angles
    RotateLocal,  // local rotation to Euler angles
    Scale,        // local scale
    Value,        // a float handed to onUpdate
};

// What the manager touches every frame, kept small and in one array so a frame walks memory in order.
struct TweenState {
    uint64_t id = 0;           // 0: free slot
    Handle target;             // the object; null only for value tweens bound to nothing
    Handle transformHandle;    // the object's transform: dies with the object, and is what moves
    Transform* transform = nullptr;  // trusted only while transformHandle resolves to it
    Vector3 from, to;
    float duration = 0, delay = 0, elapsed = 0;
    TweenKind kind = TweenKind::Value;
    EaseType ease = EaseType::linear;
    uint8_t axes = 7;          // moves: bit 0 x, bit 1 y, bit 2 z; the others stay free for other movers
    bool realTime = false;     // runs on unscaled time, through a time scale of 0
    bool shortest = false;     // rotations: turn the short way instead of sweeping each angle
    bool started = false;      // start values captured (after the delay)
    bool hasFrom = false;      // the caller gave the start value
    bool hasUpdate = false;    // an onUpdate is set
    bool cancelled = false;    // marked during a pass, freed after it
    bool fresh = false;        // created during the current pass; first tick next frame
};

// The rest, kept apart: callbacks must stay put while other callbacks add tweens.
struct TweenExtra {
    Quaternion qFrom, qTo;  // shortest rotations
    std::function<void(float)> onUpdate;
    std::function<void()> onComplete;
};

class TweenManager;

// Refers to a tween by slot and id; reads as dead once the tween has finished or been cancelled. Setters apply to
// the live tween and are ignored on a dead one, so chains on a finished tween are harmless.
class TweenRef {
public:
    TweenRef() = default;
    TweenRef(uint32_t slot, uint64_t id) : slot_(slot), id_(id) {}

    bool IsAlive() const;
    uint64_t id() const { return id_; }
    void Cancel() const;

    TweenRef& SetEase(EaseType ease);
    TweenRef& SetDelay(float seconds);
    TweenRef& SetIgnoreTimeScale(bool realTime);
    TweenRef& SetOnComplete(std::function<void()> fn);
    TweenRef& SetOnUpdate(std::function<void(float)> fn);
    // Rotations only: the short way round between the start and end orientation.
    TweenRef& SetShortest(bool shortest);
    TweenRef& SetFrom(Vector3 from);
    TweenRef& SetFrom(float from);

private:
    friend class TweenManager;
    TweenState* State() const;
    TweenExtra* Extra() const;
    uint32_t slot_ = 0;
    uint64_t id_ = 0;
};

}  // namespace lip
