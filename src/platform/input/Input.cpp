/*
 * Buffers pointer and key events and turns them into per-frame button, movement and axis values.
 * The feeding methods check their arguments and pass through Push into queue_; BeginFrame drains
 * that queue through Apply and Transition until an event has to wait, then smooths the axes from
 * the keys now held. The Input facade reads whichever InputState g_state points to, or an idle
 * one, and hides the primary pointer while it is captured. InputService owns the engine's state,
 * registers it through Input::Use and starts its frame in OnInput.
 */
#include "platform/input/Input.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace lip {

namespace {

bool Finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

float Smooth(float current, float target, float dt) {
    if (target == 0.0f) return MathUtil::MoveTowards(current, 0.0f, InputState::kAxisGravity * dt);
    // Reversing snaps through 0 so a change of direction answers at once.
    if (current != 0.0f && (current > 0.0f) != (target > 0.0f)) current = 0.0f;
    return MathUtil::MoveTowards(current, target, InputState::kAxisSensitivity * dt);
}

}  // namespace

bool InputState::ValidKey(KeyCode key) {
    int i = static_cast<int>(key);
    return i > static_cast<int>(KeyCode::None) && i < kKeyCodeCount;
}

// onEvent fires when the event is fed, not when a frame applies it, so a listener sees arrival
// order even for events that wait.
void InputState::Push(Event e) {
    if (onEvent) onEvent(e);
    queue_.push_back(e);
}

void InputState::Feed(const Event& e) {
    if (e.kind == EventKind::Reset) Reset();
    else Push(e);
}

void InputState::PointerDown(float x, float y) {
    if (!Finite(x, y)) return Log::Warning("input: pointer down with a non-finite position dropped");
    Push({EventKind::PointerDown, {x, y}});
}

void InputState::PointerMove(float x, float y) {
    if (!Finite(x, y)) return Log::Warning("input: pointer move with a non-finite position dropped");
    Push({EventKind::PointerMove, {x, y}});
}

void InputState::PointerUp(float x, float y) {
    if (!Finite(x, y)) return Log::Warning("input: pointer up with a non-finite position dropped");
    Push({EventKind::PointerUp, {x, y}});
}

void InputState::PointerUp() { Push({EventKind::PointerUpHere, {}}); }

void InputState::KeyDown(KeyCode key) {
    if (!ValidKey(key)) return Log::Warning("input: key down for an invalid key code dropped");
    // The key field marks a press without a position; Apply must not take the empty position for a
    // real point.
    if (key == KeyCode::Mouse0) return Push({EventKind::PointerDown, {}, KeyCode::Mouse0});
    Push({EventKind::KeyDown, {}, key});
}

void InputState::KeyUp(KeyCode key) {
    if (!ValidKey(key)) return Log::Warning("input: key up for an invalid key code dropped");
    if (key == KeyCode::Mouse0) return Push({EventKind::PointerUpHere, {}});
    Push({EventKind::KeyUp, {}, key});
}

// Moves add up within a frame: from x 10 to 15 and then 12 leaves a delta of 2.
void InputState::MoveTo(Vector2 p) {
    delta_ += p - position_;
    position_ = p;
}

bool InputState::Transition(KeyCode key, bool press) {
    Button& b = buttons_[Index(key)];
    // This test comes before the changed test, so a repeated key down is used up at once and does
    // not hold back the queue.
    if (b.held == press) return true;  // no change, nothing to report
    if (b.changed) return false;
    b.changed = true;
    b.held = press;
    (press ? b.down : b.up) = true;
    return true;
}

bool InputState::Apply(const Event& e) {
    Button& pointer = buttons_[Index(KeyCode::Mouse0)];
    switch (e.kind) {
        case EventKind::PointerDown: {
            bool wouldPress = !pointer.held;
            // Refuse before touching position_: a refused event stays queued and is applied again
            // next frame.
            if (wouldPress && pointer.changed) return false;
            // KeyDown(Mouse0) presses where the pointer already is.
            if (e.key != KeyCode::Mouse0) {
                if (wouldPress) position_ = e.position;  // lands without movement
                else MoveTo(e.position);
            }
            return Transition(KeyCode::Mouse0, true);
        }
        case EventKind::PointerMove:
            MoveTo(e.position);
            return true;
        case EventKind::PointerUp:
            // Checked ahead of MoveTo, or the waiting release would add its movement to this frame
            // too early.
            if (pointer.held && pointer.changed) return false;
            MoveTo(e.position);
            return Transition(KeyCode::Mouse0, false);
        case EventKind::PointerUpHere:
            return Transition(KeyCode::Mouse0, false);
        case EventKind::KeyDown:
            return Transition(e.key, true);
        case EventKind::KeyUp:
            return Transition(e.key, false);
        case EventKind::Reset:  // Feed resets at once; a reset is never queued
            return true;
    }
    return true;
}

// The order matters: flags are cleared before the queue sets them, previous_ is taken before any
// move, and the axes come last because they read the held keys. When Apply returns false its event
// stays at the front, so all later events wait behind it. Capture falls back to the blocked flag
// here, so the UI must set it again each frame.
void InputState::BeginFrame(float unscaledDeltaTime) {
    pointerCaptured_ = pointerBlocked_;
    for (Button& b : buttons_) b.down = b.up = b.changed = false;
    previous_ = position_;
    delta_ = {};
    while (!queue_.empty() && Apply(queue_.front())) queue_.pop_front();

    // A NaN here would stay in the axes, since each frame starts from the last value; such times
    // count as 0.
    float dt = std::isfinite(unscaledDeltaTime) && unscaledDeltaTime > 0 ? unscaledDeltaTime : 0.0f;
    horizontal_ = Smooth(horizontal_, RawHorizontal(), dt);
    vertical_ = Smooth(vertical_, RawVertical(), dt);
}

// position_ survives, so a press fed through KeyDown(Mouse0) afterwards still lands at the last
// point. The capture flags are left alone as well.
void InputState::Reset() {
    if (onEvent) onEvent({EventKind::Reset, {}});
    queue_.clear();
    buttons_ = {};
    previous_ = position_;
    delta_ = {};
    horizontal_ = vertical_ = 0;
}

bool InputState::GetKey(KeyCode key) const { return ValidKey(key) && buttons_[Index(key)].held; }
bool InputState::GetKeyDown(KeyCode key) const { return ValidKey(key) && buttons_[Index(key)].down; }
bool InputState::GetKeyUp(KeyCode key) const { return ValidKey(key) && buttons_[Index(key)].up; }

// Opposite directions cancel to 0, while two keys for the same side still count as 1.
float InputState::RawHorizontal() const {
    float right = GetKey(KeyCode::RightArrow) || GetKey(KeyCode::D) ? 1.0f : 0.0f;
    float left = GetKey(KeyCode::LeftArrow) || GetKey(KeyCode::A) ? 1.0f : 0.0f;
    return right - left;
}

float InputState::RawVertical() const {
    float up = GetKey(KeyCode::UpArrow) || GetKey(KeyCode::W) ? 1.0f : 0.0f;
    float down = GetKey(KeyCode::DownArrow) || GetKey(KeyCode::S) ? 1.0f : 0.0f;
    return up - down;
}

bool InputState::IsKnownAxis(std::string_view axis) const {
    if (axis == "Horizontal" || axis == "Vertical" || axis == "Mouse X" || axis == "Mouse Y") return true;
    // reportedAxes_ is mutable so that const reads can log; its transparent comparison looks up
    // the string_view without building a string.
    if (reportedAxes_.find(axis) == reportedAxes_.end()) {
        reportedAxes_.emplace(axis);
        Log::Error("input: unknown axis \"" + std::string(axis) + "\"");
    }
    return false;
}

float InputState::GetAxis(std::string_view axis) const {
    if (!IsKnownAxis(axis)) return 0.0f;
    if (axis == "Horizontal") return horizontal_;
    if (axis == "Vertical") return vertical_;
    // Pointer axes have no smoothing: both forms are this frame's movement.
    return GetAxisRaw(axis);
}

float InputState::GetAxisRaw(std::string_view axis) const {
    if (!IsKnownAxis(axis)) return 0.0f;
    if (axis == "Horizontal") return RawHorizontal();
    if (axis == "Vertical") return RawVertical();
    if (axis == "Mouse X") return delta_.x * kMouseAxisScale;
    return delta_.y * kMouseAxisScale;
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

// Not owned: it must be pointed elsewhere before the state it names is destroyed.
InputState* g_state = nullptr;

InputState& IdleState() {
    static InputState idle;
    return idle;
}

std::optional<KeyCode> KeyByName(std::string_view name) {
    auto key = KeyCodeFromName(name);
    if (!key) {
        // One set serves all three by-name readers, so a bad name is logged once whichever asks
        // first.
        static std::set<std::string, std::less<>> reported;
        if (reported.find(name) == reported.end()) {
            reported.emplace(name);
            Log::Error("input: unknown key name \"" + std::string(name) + "\"");
        }
    }
    return key;
}

KeyCode MouseKey(int button) {
    switch (button) {
        case 0: return KeyCode::Mouse0;
        case 1: return KeyCode::Mouse1;
        case 2: return KeyCode::Mouse2;
        // ValidKey refuses None, so any other button number reads false.
        default: return KeyCode::None;
    }
}

}  // namespace

void Input::Use(InputState* state) { g_state = state; }

namespace {
// The engine's input service: its state is what the Input facade reads, and each frame begins with it.
class InputService final : public EngineSystem {
public:
    explicit InputService(Engine& engine) : engine_(engine) { Input::Use(&state_); }
    ~InputService() override {
        // Another state may have been put in place since; only this service's own pointer is
        // cleared.
        if (g_state == &state_) Input::Use(nullptr);
    }
    InputState* Object() { return &state_; }
    void OnInput() override { state_.BeginFrame(engine_.clock().unscaledDeltaTime()); }

private:
    Engine& engine_;
    InputState state_;
};
const ProvideService<InputService> kInputService{ServiceSlot::Input};
}  // namespace
InputState& Input::state() { return g_state ? *g_state : IdleState(); }

// A press that the UI took is not the game's: the primary button and pointer movement read as idle.
bool Input::GetMouseButton(int button) { return !HiddenPointer(MouseKey(button)) && state().GetKey(MouseKey(button)); }
bool Input::GetMouseButtonDown(int button) { return !HiddenPointer(MouseKey(button)) && state().GetKeyDown(MouseKey(button)); }
bool Input::GetMouseButtonUp(int button) { return !HiddenPointer(MouseKey(button)) && state().GetKeyUp(MouseKey(button)); }
float Input::GetAxis(std::string_view axis) {
    // Only the pointer axes are hidden; "Horizontal" and "Vertical" still answer during a captured
    // press.
    if (state().pointerCaptured() && (axis == "Mouse X" || axis == "Mouse Y")) return 0.0f;
    return state().GetAxis(axis);
}
float Input::GetAxisRaw(std::string_view axis) {
    if (state().pointerCaptured() && (axis == "Mouse X" || axis == "Mouse Y")) return 0.0f;
    return state().GetAxisRaw(axis);
}

Vector3 Input::mousePosition() {
    Vector2 p = state().pointerPosition();
    return {p.x, p.y, 0.0f};
}

bool Input::GetKey(std::string_view name) {
    auto key = KeyByName(name);
    return key && state().GetKey(*key);
}
bool Input::GetKeyDown(std::string_view name) {
    auto key = KeyByName(name);
    return key && state().GetKeyDown(*key);
}
bool Input::GetKeyUp(std::string_view name) {
    auto key = KeyByName(name);
    return key && state().GetKeyUp(*key);
}

}  // namespace lip
