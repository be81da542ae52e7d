#include "platform/input/GamepadSteering.h"

#include <cmath>

#include "platform/input/Input.h"

namespace lip {

namespace {
KeyCode Arrow(int direction) { return direction < 0 ? KeyCode::LeftArrow : KeyCode::RightArrow; }
}  // namespace

void GamepadSteering::StickX(float x, InputState& in) {
    if (!std::isfinite(x)) x = 0;
    const int side = x < 0 ? -1 : 1;
    const float amount = std::abs(x);
    if (amount >= kPressAt) stick_ = side;
    else if (amount <= kReleaseAt || stick_ != side) stick_ = 0;
    Apply(in);
}

void GamepadSteering::DpadLeft(bool down, InputState& in) {
    dpadLeft_ = down;
    Apply(in);
}

void GamepadSteering::DpadRight(bool down, InputState& in) {
    dpadRight_ = down;
    Apply(in);
}

void GamepadSteering::ButtonA(bool down, InputState& in) {
    if (down == a_) return;
    a_ = down;
    if (down) in.KeyDown(kPrimaryKey);
    else in.KeyUp(kPrimaryKey);
}

void GamepadSteering::ReleaseAll(InputState& in) {
    stick_ = 0;
    dpadLeft_ = dpadRight_ = false;
    Apply(in);
    ButtonA(false, in);
}

void GamepadSteering::Apply(InputState& in) {
    // The d-pad wins over the stick; both halves of it at once cancel out.
    const int dpad = (dpadRight_ ? 1 : 0) - (dpadLeft_ ? 1 : 0);
    const int want = dpadLeft_ || dpadRight_ ? dpad : stick_;
    if (want == direction_) return;
    if (direction_ != 0) in.KeyUp(Arrow(direction_));
    if (want != 0) in.KeyDown(Arrow(want));
    direction_ = want;
}

}  // namespace lip
