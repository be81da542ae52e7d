#pragma once
// A gamepad as the keys the game already reads: the left stick or the d-pad holds the left or right arrow, and the
// A button presses Return, which presses whatever Enter presses (the home screen's play button). Going through key
// events keeps recordings, replays and the UI's capture rules the same for every device.
#include "platform/input/KeyCode.h"

namespace lip {

class InputState;

class GamepadSteering {
public:
    // Stick values run from -1 to 1. Past kPressAt the stick holds an arrow; it lets go only back inside kReleaseAt,
    // so a thumb resting near the edge does not chatter.
    static constexpr float kPressAt = 0.5f;
    static constexpr float kReleaseAt = 0.3f;
    static constexpr KeyCode kPrimaryKey = KeyCode::Return;

    void StickX(float x, InputState& in);
    void DpadLeft(bool down, InputState& in);
    void DpadRight(bool down, InputState& in);
    void ButtonA(bool down, InputState& in);
    // The pad went away: whatever it held is let go.
    void ReleaseAll(InputState& in);

    // -1 left, 0 none, 1 right: the arrow the pad holds now.
    int direction() const { return direction_; }

private:
    void Apply(InputState& in);

    int stick_ = 0;
    bool dpadLeft_ = false, dpadRight_ = false, a_ = false;
    int direction_ = 0;
};

}  // namespace lip
