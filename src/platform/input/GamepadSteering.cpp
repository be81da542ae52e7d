/*
 * Merges the reports of several pads into key events on InputState. Each handler updates the
 * record of the pad that reported, then Apply goes over all records and compares the result with
 * direction_ and primaryDown_, which remember what was last sent. Only a difference produces an
 * event.
 */
#include "platform/input/GamepadSteering.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"

namespace lip {

namespace {
KeyCode Arrow(int direction) { return direction < 0 ? KeyCode::LeftArrow : KeyCode::RightArrow; }
}  // namespace

GamepadSteering::Pad& GamepadSteering::Of(int32_t pad) {
    for (Pad& p : pads_)
        if (p.id == pad) return p;
    pads_.push_back(Pad{});
    pads_.back().id = pad;
    return pads_.back();
}

void GamepadSteering::StickX(float x, InputState& in, int32_t pad) {
    Pad& p = Of(pad);
    // NaN would fail both tests below and leave a stick held right as it was.
    if (!std::isfinite(x)) x = 0;
    const int side = x < 0 ? -1 : 1;
    const float amount = std::abs(x);
    // Between 0.3 and 0.5 the stick keeps only the side it already holds: after 0.6, a value of
    // 0.4 still holds right, but -0.4 lets go at once.
    if (amount >= kPressAt) p.stick = side;
    else if (amount <= kReleaseAt || p.stick != side) p.stick = 0;
    Changed(p, in);
}

void GamepadSteering::DpadLeft(bool down, InputState& in, int32_t pad) {
    Pad& p = Of(pad);
    p.dpadLeft = down;
    Changed(p, in);
}

void GamepadSteering::DpadRight(bool down, InputState& in, int32_t pad) {
    Pad& p = Of(pad);
    p.dpadRight = down;
    Changed(p, in);
}

void GamepadSteering::ButtonA(bool down, InputState& in, int32_t pad) {
    Of(pad).a = down;
    Apply(in);
}

void GamepadSteering::Release(int32_t pad, InputState& in) {
    pads_.erase(std::remove_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == pad; }), pads_.end());
    Apply(in);
}

void GamepadSteering::ReleaseAll(InputState& in) {
    pads_.clear();
    Apply(in);
}

void GamepadSteering::Changed(Pad& p, InputState& in) {
    // The d-pad wins over the stick; both halves of it at once cancel out.
    const int dpad = (p.dpadRight ? 1 : 0) - (p.dpadLeft ? 1 : 0);
    const int want = p.dpadLeft || p.dpadRight ? dpad : p.stick;
    // Only a new direction gets a fresh stamp, so a pad repeating its old one cannot take the
    // arrow from a later pad.
    if (want != p.want && want != 0) p.askedAt = ++clock_;
    p.want = want;
    Apply(in);
}

void GamepadSteering::Apply(InputState& in) {
    int want = 0;
    uint64_t latest = 0;
    bool primary = false;
    for (const Pad& p : pads_) {
        if (p.want != 0 && p.askedAt >= latest) {
            want = p.want;
            latest = p.askedAt;
        }
        primary = primary || p.a;
    }
    if (want != direction_) {
        // The old arrow goes up first, so the change does not pass through a moment with both
        // held.
        if (direction_ != 0) in.KeyUp(Arrow(direction_));
        if (want != 0) in.KeyDown(Arrow(want));
        direction_ = want;
    }
    if (primary != primaryDown_) {
        primaryDown_ = primary;
        if (primary) in.KeyDown(kPrimaryKey);
        else in.KeyUp(kPrimaryKey);
    }
}

}  // namespace lip
