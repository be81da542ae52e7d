// The pad as arrow keys: what the stick and the d-pad hold at each step, including the thresholds that keep a
// resting thumb from chattering.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/input/GamepadSteering.h"
#include "platform/input/Input.h"

namespace lip {
namespace {

TEST(GamepadSteeringTest, StickAndDpadHoldOneArrowAtATime) {
    InputState in;
    GamepadSteering pad;
    struct Step {
        const char* what;
        std::function<void()> act;
        int direction;  // what the pad holds after the step
    };
    // The steps share one pad, so their order matters. A stick at -0.4 gives 0 before the press
    // and -1 after it: pressing needs more than 0.4, while holding on needs less. Coming from the
    // right, the same -0.4 releases right without pressing left. With both d-pad halves down the
    // answer is 0 although the stick is still at 0.9, so the d-pad overrides the stick even when
    // it cancels itself out.
    const std::vector<Step> steps = {
        {"stick a little left", [&] { pad.StickX(-0.4f, in); }, 0},
        {"stick past the press point", [&] { pad.StickX(-0.6f, in); }, -1},
        {"back between the two points", [&] { pad.StickX(-0.4f, in); }, -1},
        {"inside the release point", [&] { pad.StickX(-0.2f, in); }, 0},
        {"flicked right", [&] { pad.StickX(1.0f, in); }, 1},
        {"straight across to half left", [&] { pad.StickX(-0.4f, in); }, 0},
        {"stick right again", [&] { pad.StickX(0.9f, in); }, 1},
        {"d-pad left wins over the stick", [&] { pad.DpadLeft(true, in); }, -1},
        {"both halves of the d-pad", [&] { pad.DpadRight(true, in); }, 0},
        {"d-pad left let go", [&] { pad.DpadLeft(false, in); }, 1},
        {"d-pad let go: the stick again", [&] { pad.DpadRight(false, in); }, 1},
        {"not a number reads as the middle", [&] { pad.StickX(std::nanf(""), in); }, 0},
    };
    for (const Step& s : steps) {
        s.act();
        // Key state is read per frame, so the frame must begin after the pad has acted and before
        // the keys are checked.
        in.BeginFrame(1.0f / 60);
        EXPECT_EQ(pad.direction(), s.direction) << s.what;
        // Together the two key checks also prove the opposite arrow is up; direction 0 requires
        // both to be up.
        EXPECT_EQ(in.GetKey(KeyCode::LeftArrow), s.direction < 0) << s.what;
        EXPECT_EQ(in.GetKey(KeyCode::RightArrow), s.direction > 0) << s.what;
    }
}

TEST(GamepadSteeringTest, APressesReturnOnceAndUnpluggingLetsGoOfEverything) {
    InputState in;
    GamepadSteering pad;
    pad.ButtonA(true, in);
    pad.ButtonA(true, in);  // a second report of the same press
    pad.StickX(1.0f, in);
    in.BeginFrame(1.0f / 60);
    EXPECT_TRUE(in.GetKeyDown(GamepadSteering::kPrimaryKey));
    EXPECT_TRUE(in.GetKey(KeyCode::RightArrow));
    // A new frame with no new report: the key may still be held, but its down edge lasts a single
    // frame.
    in.BeginFrame(1.0f / 60);
    EXPECT_FALSE(in.GetKeyDown(GamepadSteering::kPrimaryKey)) << "one press, one down";

    // Lets go of button and stick together, with no release reports from the pad; the key-up edge
    // shows in the next frame.
    pad.ReleaseAll(in);
    in.BeginFrame(1.0f / 60);
    EXPECT_TRUE(in.GetKeyUp(GamepadSteering::kPrimaryKey));
    EXPECT_FALSE(in.GetKey(KeyCode::RightArrow));
    EXPECT_EQ(pad.direction(), 0);
}

// Two pads plugged in: one resting, jittering or going away must not let go of what the other holds.
TEST(GamepadSteeringTest, EachPadKeepsItsOwnHold) {
    InputState in;
    GamepadSteering pads;
    // The ids neither start at zero nor follow one another, so holds have to be looked up by id.
    constexpr int32_t kFirst = 3, kSecond = 7;
    struct Step {
        const char* what;
        std::function<void()> act;
        int direction;
        bool primary;
    };
    // Each pad's hold is remembered separately. The second pad's d-pad takes over with 1, and
    // letting go returns to the first pad's -1 without a new report from it. A works the same way:
    // the second pad's press and release leave the key down because the first still holds it. Only
    // unplugging the first pad clears everything.
    const std::vector<Step> steps = {
        {"first pad steers left", [&] { pads.StickX(-1.0f, in, kFirst); }, -1, false},
        {"second pad's stick jitters in the middle", [&] { pads.StickX(0.1f, in, kSecond); }, -1, false},
        {"second pad steers right: the newest ask wins", [&] { pads.DpadRight(true, in, kSecond); }, 1, false},
        {"second pad lets go: back to the first's", [&] { pads.DpadRight(false, in, kSecond); }, -1, false},
        {"first pad holds A", [&] { pads.ButtonA(true, in, kFirst); }, -1, true},
        {"second pad presses and lets go of A", [&] { pads.ButtonA(true, in, kSecond); pads.ButtonA(false, in, kSecond); }, -1, true},
        {"second pad unplugged", [&] { pads.Release(kSecond, in); }, -1, true},
        {"first pad unplugged", [&] { pads.Release(kFirst, in); }, 0, false},
    };
    for (const Step& s : steps) {
        s.act();
        in.BeginFrame(1.0f / 60);
        EXPECT_EQ(pads.direction(), s.direction) << s.what;
        EXPECT_EQ(in.GetKey(KeyCode::LeftArrow), s.direction < 0) << s.what;
        EXPECT_EQ(in.GetKey(KeyCode::RightArrow), s.direction > 0) << s.what;
        EXPECT_EQ(in.GetKey(GamepadSteering::kPrimaryKey), s.primary) << s.what;
    }
}

}  // namespace
}  // namespace lip
