#pragma once
// A gamepad as the keys the game already reads: the left stick or the d-pad holds the left or right arrow, and the
// A button presses Return, which presses whatever Enter presses (the home screen's play button). Going through key
// events keeps recordings, replays and the UI's capture rules the same for every device.
//
// Several pads may be plugged in at once. Each keeps its own stick, d-pad and A state; the arrow held is the one of
// the pad that last asked for one, and Return stays down while any pad holds A, so one pad resting or going away
// does not let go of what another holds.
#include <cstdint>
#include <vector>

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

    // `pad` names the device (the window passes its joystick instance id).
    void StickX(float x, InputState& in, int32_t pad = 0);
    void DpadLeft(bool down, InputState& in, int32_t pad = 0);
    void DpadRight(bool down, InputState& in, int32_t pad = 0);
    void ButtonA(bool down, InputState& in, int32_t pad = 0);
    // That pad went away: what it held is let go, unless another pad holds it too.
    void Release(int32_t pad, InputState& in);
    // Every pad lets go (the window lost the focus).
    void ReleaseAll(InputState& in);

    // -1 left, 0 none, 1 right: the arrow the pads hold now.
    int direction() const { return direction_; }

private:
    struct Pad {
        int32_t id = 0;
        int stick = 0;
        bool dpadLeft = false, dpadRight = false, a = false;
        int want = 0;           // the arrow this pad asks for
        uint64_t askedAt = 0;   // when it last started asking for it
    };
    Pad& Of(int32_t pad);
    void Changed(Pad& p, InputState& in);
    void Apply(InputState& in);

    std::vector<Pad> pads_;
    uint64_t clock_ = 0;
    int direction_ = 0;
    bool primaryDown_ = false;
};

}  // namespace lip
