#pragma once
// Pointer, keys and named axes for one frame.
//
// InputState holds the data; the window layer or an input script feeds it events at any time, and BeginFrame,
// called once at the start of every frame, applies them. Everything a frame reads therefore stays fixed for the
// whole frame, whatever arrives meanwhile.
//
// Per frame, each button (the pointer counts as KeyCode::Mouse0) changes state at most once. When a second change
// of the same button arrives in one frame (a press and release shorter than a frame), that event and every event
// after it wait for the next frame. So a tap is held for one frame, reported down in that frame and up in the
// next, and no frame ever sees "down" and "up" of one button together.
//
// Input is the static facade the game reads; the engine points it at its InputState with Input::Use.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/input/KeyCode.h"

namespace lip {

class InputState {
public:
    // "Mouse X" / "Mouse Y": axis units per pixel of pointer movement in the frame.
    static constexpr float kMouseAxisScale = 0.1f;
    // "Horizontal" / "Vertical": how fast the smoothed value moves toward a pressed direction, and back to 0
    // once released (units per second of real time). A press opposite to the current value starts from 0.
    static constexpr float kAxisSensitivity = 3.0f;
    static constexpr float kAxisGravity = 3.0f;

    // Feeding, in pixels from the bottom-left corner. Non-finite coordinates are dropped with a warning.
    void PointerDown(float x, float y);
    void PointerMove(float x, float y);
    void PointerUp(float x, float y);
    void PointerUp();  // released where it is
    // KeyCode::Mouse0 acts as the pointer at its current position.
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);

    // Applies queued events and computes this frame's flags, movement and axes.
    void BeginFrame(float unscaledDeltaTime);
    // Releases everything at once, without reporting "up", and drops queued events (focus loss, tests).
    void Reset();

    bool pointerHeld() const { return buttons_[Index(KeyCode::Mouse0)].held; }
    bool pointerWentDown() const { return buttons_[Index(KeyCode::Mouse0)].down; }
    bool pointerWentUp() const { return buttons_[Index(KeyCode::Mouse0)].up; }
    // Set by the UI in the input phase while a press that began on a button lasts (its release frame included):
    // the Input facade then hides the primary pointer's buttons and movement from game code. Cleared every frame.
    bool pointerCaptured() const { return pointerCaptured_; }
    void SetPointerCaptured(bool captured) { pointerCaptured_ = captured; }
    // Set while something drawn over the whole screen (a full-screen ad) owns the pointer: neither the UI nor game
    // code sees it, every frame, until cleared.
    bool pointerBlocked() const { return pointerBlocked_; }
    void SetPointerBlocked(bool blocked) { pointerBlocked_ = pointerCaptured_ = blocked; }
    Vector2 pointerPosition() const { return position_; }
    Vector2 previousPointerPosition() const { return previous_; }
    // Movement applied this frame. A press sets the position without adding movement: a finger lands where it
    // lands, and steering must not jump by the distance from the last touch.
    Vector2 pointerDelta() const { return delta_; }
    // 1 while the primary pointer is held, else 0.
    int touchCount() const { return pointerHeld() ? 1 : 0; }

    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;

    // "Horizontal", "Vertical", "Mouse X", "Mouse Y". Other names log an error once per name and read 0.
    float GetAxis(std::string_view axis) const;
    float GetAxisRaw(std::string_view axis) const;

    size_t pendingEventCount() const { return queue_.size(); }

    // Every event as it is queued, and every Reset, in order: what a session recording keeps. Feed plays one back.
    enum class EventKind { PointerDown, PointerMove, PointerUp, PointerUpHere, KeyDown, KeyUp, Reset };
    struct Event {
        EventKind kind;
        Vector2 position;
        KeyCode key = KeyCode::None;
    };
    std::function<void(const Event&)> onEvent;
    void Feed(const Event& e);

private:
    bool pointerCaptured_ = false;
    bool pointerBlocked_ = false;
    struct Button {
        bool held = false, down = false, up = false;
        bool changed = false;  // a transition already happened this frame
    };

    static constexpr size_t Index(KeyCode key) { return static_cast<size_t>(key); }
    static bool ValidKey(KeyCode key);
    void Push(Event e);
    bool Apply(const Event& e);  // false: must wait for the next frame
    bool Transition(KeyCode key, bool press);
    void MoveTo(Vector2 p);
    float RawHorizontal() const;
    float RawVertical() const;
    bool IsKnownAxis(std::string_view axis) const;

    std::deque<Event> queue_;
    std::array<Button, kKeyCodeCount> buttons_{};
    Vector2 position_, previous_, delta_;
    float horizontal_ = 0, vertical_ = 0;  // smoothed
    mutable std::set<std::string, std::less<>> reportedAxes_;
};

class Input {
public:
    // The state the facade reads; null selects an idle built-in state (nothing held, axes 0).
    static void Use(InputState* state);
    static InputState& state();

    // Button 0 is the primary pointer, 1 and 2 the secondary mouse buttons. Others read false.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Pixels from the bottom-left corner, z 0.
    static Vector3 mousePosition();
    static int touchCount() { return state().touchCount(); }

    static float GetAxis(std::string_view axis);
    static float GetAxisRaw(std::string_view axis);

    static bool GetKey(KeyCode key) { return !HiddenPointer(key) && state().GetKey(key); }
    static bool GetKeyDown(KeyCode key) { return !HiddenPointer(key) && state().GetKeyDown(key); }
    static bool GetKeyUp(KeyCode key) { return !HiddenPointer(key) && state().GetKeyUp(key); }
    static bool HiddenPointer(KeyCode key) { return key == KeyCode::Mouse0 && state().pointerCaptured(); }
    // By name as KeyCodeFromName reads it; an unknown name logs an error once and reads false.
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
};

}  // namespace lip
