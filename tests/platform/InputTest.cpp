/*
 * Pins down how InputState turns queued events into per-frame input, how the static Input facade
 * reads it and how key names resolve. Events wait in a queue until BeginFrame applies them in
 * order; one that would reverse a press or release made in the same frame is held back, together
 * with what is queued behind it. Queries then show the held, down and up flags, positions and axes
 * of that frame. The facade answers from the state last given to Input::Use and reads idle when
 * that is null.
 */
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Log.h"

namespace lip {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class InputStateTest : public ::testing::Test {
protected:
    void Frame(float dt = kDt) { in.BeginFrame(dt); }
    // Held, down and up in that order, compared as a unit so that a test also catches a flag that
    // should have stayed false.
    struct Flags {
        bool held, down, up;
        bool operator==(const Flags&) const = default;
    };
    Flags Pointer() const { return {in.pointerHeld(), in.pointerWentDown(), in.pointerWentUp()}; }
    Flags Key(KeyCode k) const { return {in.GetKey(k), in.GetKeyDown(k), in.GetKeyUp(k)}; }

    InputState in;
};

TEST_F(InputStateTest, PointerPressHoldRelease) {
    in.PointerDown(100, 200);
    EXPECT_EQ(Pointer(), (Flags{false, false, false})) << "events wait for the frame";
    Frame();
    EXPECT_EQ(Pointer(), (Flags{true, true, false}));
    EXPECT_EQ(in.pointerPosition(), (Vector2{100, 200}));
    EXPECT_EQ(in.touchCount(), 1);
    Frame();
    EXPECT_EQ(Pointer(), (Flags{true, false, false}));
    in.PointerUp(120, 200);
    Frame();
    EXPECT_EQ(Pointer(), (Flags{false, false, true}));
    EXPECT_EQ(in.pointerPosition(), (Vector2{120, 200}));
    EXPECT_EQ(in.touchCount(), 0);
    Frame();
    EXPECT_EQ(Pointer(), (Flags{false, false, false}));
}

// A tap shorter than one frame must still be seen as held by code that polls once per frame, and no frame may
// report down and up of the same press together.
TEST_F(InputStateTest, TapWithinOneFrameIsHeldForOneFrameThenReleased) {
    in.PointerDown(10, 10);
    in.PointerUp(10, 10);
    Frame();
    EXPECT_EQ(Pointer(), (Flags{true, true, false}));
    // The release is still queued: its press was applied in this frame, so it has to wait for the
    // next one.
    EXPECT_EQ(in.pendingEventCount(), 1u);
    Frame();
    EXPECT_EQ(Pointer(), (Flags{false, false, true}));
    Frame();
    EXPECT_EQ(Pointer(), (Flags{false, false, false}));
}

TEST_F(InputStateTest, ReleaseAndRepressInOneFrameSpreadOverTwoFrames) {
    in.PointerDown(0, 0);
    Frame();
    // The up is applied at (5, 0), and the down waits a frame along with its own position, so (50,
    // 0) doesn't leak into the frame that reports the release.
    in.PointerUp(5, 0);
    in.PointerDown(50, 0);
    Frame();
    EXPECT_EQ(Pointer(), (Flags{false, false, true}));
    EXPECT_EQ(in.pointerPosition(), (Vector2{5, 0}));
    Frame();
    EXPECT_EQ(Pointer(), (Flags{true, true, false}));
    EXPECT_EQ(in.pointerPosition(), (Vector2{50, 0}));
}

// The first frame stops at the release of Space, and Escape waits behind it although its own key
// is free. In the second frame both apply, as they concern different keys and neither reverses the
// other.
TEST_F(InputStateTest, EventsAfterADeferredOneKeepTheirOrder) {
    in.KeyDown(KeyCode::Space);
    in.KeyUp(KeyCode::Space);
    in.KeyDown(KeyCode::Escape);
    Frame();
    EXPECT_EQ(Key(KeyCode::Space), (Flags{true, true, false}));
    EXPECT_FALSE(in.GetKey(KeyCode::Escape)) << "must not overtake the deferred release";
    Frame();
    EXPECT_EQ(Key(KeyCode::Space), (Flags{false, false, true}));
    EXPECT_EQ(Key(KeyCode::Escape), (Flags{true, true, false}));
    EXPECT_EQ(in.pendingEventCount(), 0u);
}

TEST_F(InputStateTest, RepeatedPressOfAHeldKeyIsNotASecondDown) {
    in.KeyDown(KeyCode::A);
    Frame();
    in.KeyDown(KeyCode::A);  // auto-repeat from the window layer
    Frame();
    EXPECT_EQ(Key(KeyCode::A), (Flags{true, false, false}));
    in.KeyUp(KeyCode::A);
    // This second up finds the key already released, so it is consumed without effect and isn't
    // deferred to a later frame.
    in.KeyUp(KeyCode::A);
    Frame();
    EXPECT_EQ(Key(KeyCode::A), (Flags{false, false, true}));
    EXPECT_EQ(in.pendingEventCount(), 0u);
}

TEST_F(InputStateTest, PointerMovementAndMouseAxes) {
    // Gives the pointer a known earlier position; a press that counted as movement would show a
    // delta of (100, 100).
    in.PointerMove(0, 0);
    Frame();
    in.PointerDown(100, 100);
    Frame();
    EXPECT_EQ(in.pointerDelta(), (Vector2{0, 0})) << "a press lands without movement";
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Mouse X"), 0.0f);

    // Both moves fall in one frame and add up: from (100, 100) to (130, 95) is (30, -5). The y
    // axis keeps its sign when scaled.
    in.PointerMove(110, 100);
    in.PointerMove(130, 95);
    Frame();
    EXPECT_EQ(in.pointerDelta(), (Vector2{30, -5}));
    EXPECT_EQ(in.previousPointerPosition(), (Vector2{100, 100}));
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Mouse X"), 30 * InputState::kMouseAxisScale);
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Mouse Y"), -5 * InputState::kMouseAxisScale);
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), in.GetAxisRaw("Mouse X")) << "pointer axes are not smoothed";

    Frame();
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Mouse X"), 0.0f) << "movement is per frame";

    // Unlike a press, a release away from the last position counts as movement: 140 - 130 = 10.
    in.PointerUp(140, 95);
    Frame();
    EXPECT_EQ(in.pointerDelta(), (Vector2{10, 0}));
}

TEST_F(InputStateTest, HorizontalAndVerticalFromArrowsAndLetters) {
    struct Case {
        KeyCode key;
        float horizontal, vertical;
    };
    const Case cases[] = {
        {KeyCode::LeftArrow, -1, 0}, {KeyCode::A, -1, 0}, {KeyCode::RightArrow, 1, 0}, {KeyCode::D, 1, 0},
        {KeyCode::UpArrow, 0, 1},    {KeyCode::W, 0, 1},  {KeyCode::DownArrow, 0, -1}, {KeyCode::S, 0, -1},
        {KeyCode::Space, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(KeyCodeName(c.key)));
        // A fresh state for each row, so keys held from earlier rows can't add to the axes.
        InputState s;
        s.KeyDown(c.key);
        s.BeginFrame(kDt);
        EXPECT_FLOAT_EQ(s.GetAxisRaw("Horizontal"), c.horizontal);
        EXPECT_FLOAT_EQ(s.GetAxisRaw("Vertical"), c.vertical);
    }
    in.KeyDown(KeyCode::LeftArrow);
    in.KeyDown(KeyCode::D);
    Frame();
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), 0.0f) << "opposite keys cancel";
}

TEST_F(InputStateTest, SmoothedAxisRisesFallsAndSnapsOnReversal) {
    // The rise of one frame: GetAxis climbs towards the target by sensitivity times frame time,
    // while GetAxisRaw is at the target at once.
    const float step = InputState::kAxisSensitivity * kDt;
    in.KeyDown(KeyCode::RightArrow);
    Frame();
    EXPECT_NEAR(in.GetAxis("Horizontal"), step, 1e-6);
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), 1.0f);
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1.0f) << "settles on the target, no overshoot";

    in.KeyUp(KeyCode::RightArrow);
    Frame();
    EXPECT_NEAR(in.GetAxis("Horizontal"), 1.0f - InputState::kAxisGravity * kDt, 1e-6);
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), 0.0f);

    // The fall has run for one frame only, so the axis enters this one at 1 - kAxisGravity * kDt.
    // The reversal first puts it at 0 and then takes one step, which gives -step.
    in.KeyDown(KeyCode::LeftArrow);
    Frame();
    EXPECT_NEAR(in.GetAxis("Horizontal"), -step, 1e-6) << "reversal starts from 0";

    in.KeyUp(KeyCode::LeftArrow);
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 0.0f);

    in.KeyDown(KeyCode::UpArrow);
    Frame(0.0f);
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 0.0f) << "no time, no movement";
    // A NaN frame time has to count as no time; added to the smoothed value, it would make that
    // value NaN for good.
    Frame(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 0.0f);
}

// Both getters share the record of reported names, so the two reads of "Jump" give one line. A
// name that differs only in case is an unknown name with a line of its own.
TEST_F(InputStateTest, UnknownAxisLogsOncePerNameAndReadsZero) {
    LogCapture log;
    EXPECT_EQ(in.GetAxis("Jump"), 0.0f);
    EXPECT_EQ(in.GetAxisRaw("Jump"), 0.0f);
    EXPECT_EQ(in.GetAxis("horizontal"), 0.0f) << "names are case-sensitive";
    EXPECT_EQ(log.Count(LogLevel::Error, "\"Jump\""), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "\"horizontal\""), 1);
}

// Five bad events give five log lines. Each is refused as it is queued, which is why the queue is
// empty before a frame begins, and one non-finite coordinate is enough to drop a pointer event.
TEST_F(InputStateTest, BadEventsAreDroppedWithAWarning) {
    LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    in.PointerDown(nan, 1);
    in.PointerMove(1, inf);
    in.PointerUp(-inf, 0);
    in.KeyDown(KeyCode::None);
    in.KeyDown(static_cast<KeyCode>(9999));
    EXPECT_EQ(in.pendingEventCount(), 0u);
    EXPECT_EQ(log.Lines().size(), 5u);
    Frame();
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_FALSE(in.GetKey(static_cast<KeyCode>(9999)));
    EXPECT_EQ(in.pointerPosition(), (Vector2{0, 0}));
}

// The pointer and Mouse0 share one pressed state, so one may press and the other release. Without
// coordinates, a press or release happens where the pointer is, here (33, 44) from the move queued
// just before.
TEST_F(InputStateTest, Mouse0KeyIsThePrimaryPointer) {
    in.PointerMove(33, 44);
    in.KeyDown(KeyCode::Mouse0);
    Frame();
    EXPECT_EQ(Pointer(), (Flags{true, true, false}));
    EXPECT_EQ(Key(KeyCode::Mouse0), (Flags{true, true, false}));
    EXPECT_EQ(in.pointerPosition(), (Vector2{33, 44}));
    in.PointerUp();
    Frame();
    EXPECT_EQ(Key(KeyCode::Mouse0), (Flags{false, false, true}));
    EXPECT_EQ(in.pointerPosition(), (Vector2{33, 44}));
}

TEST_F(InputStateTest, ResetReleasesWithoutReportingUp) {
    in.PointerDown(1, 1);
    in.KeyDown(KeyCode::W);
    Frame();
    in.KeyDown(KeyCode::A);
    // Takes effect at once, with no BeginFrame: W loses its held and down flags without reporting
    // an up, and the queued A is discarded.
    in.Reset();
    EXPECT_EQ(Pointer(), (Flags{false, false, false}));
    EXPECT_EQ(Key(KeyCode::W), (Flags{false, false, false}));
    Frame();
    EXPECT_FALSE(in.GetKey(KeyCode::A)) << "queued events are dropped";
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 0.0f);
}

class InputFacadeTest : public ::testing::Test {
protected:
    // Input::Use sets static state that outlasts the test, so the pointer is cleared before the
    // fixture destroys the InputState it refers to.
    void TearDown() override { Input::Use(nullptr); }
    InputState state;
};

TEST_F(InputFacadeTest, ReadsTheStateInUse) {
    state.PointerDown(270, 480);
    state.KeyDown(KeyCode::Mouse1);
    state.KeyDown(KeyCode::LeftArrow);
    state.BeginFrame(kDt);

    EXPECT_FALSE(Input::GetMouseButton(0)) << "nothing in use: idle";
    Input::Use(&state);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButton(2));
    EXPECT_FALSE(Input::GetMouseButton(7));
    EXPECT_FALSE(Input::GetMouseButton(-1));
    EXPECT_EQ(Input::mousePosition(), (Vector3{270, 480, 0}));
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftArrow));
    // Names lead to the same codes as the enum, and "mouse 0" reads true because of the
    // PointerDown above.
    EXPECT_TRUE(Input::GetKeyDown("left"));
    EXPECT_TRUE(Input::GetKey("LeftArrow"));
    EXPECT_TRUE(Input::GetKey("mouse 0"));
    EXPECT_FALSE(Input::GetKeyUp("left"));
    Input::Use(nullptr);
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputFacadeTest, UnknownKeyNameLogsOnceAndReadsFalse) {
    Input::Use(&state);
    LogCapture log;
    EXPECT_FALSE(Input::GetKey("hyperdrive"));
    EXPECT_FALSE(Input::GetKeyDown("hyperdrive"));
    EXPECT_EQ(log.Count(LogLevel::Error, "\"hyperdrive\""), 1);
}

// Matching ignores case and takes aliases, but only whole names: "7" is Alpha7, while "77" and
// "leftt" resolve to nothing. "None" gives no code either, so text can't produce KeyCode::None.
TEST(KeyCodeNames, NamesAndAliasesResolve) {
    struct Case {
        const char* name;
        std::optional<KeyCode> key;
    };
    const Case cases[] = {
        {"LeftArrow", KeyCode::LeftArrow}, {"left", KeyCode::LeftArrow}, {"LEFT", KeyCode::LeftArrow},
        {"a", KeyCode::A},                 {"Z", KeyCode::Z},            {"7", KeyCode::Alpha7},
        {"Alpha0", KeyCode::Alpha0},       {"enter", KeyCode::Return},   {"Return", KeyCode::Return},
        {"esc", KeyCode::Escape},          {"space", KeyCode::Space},    {"Mouse 0", KeyCode::Mouse0},
        {"Mouse2", KeyCode::Mouse2},       {"left shift", KeyCode::LeftShift},
        {"None", std::nullopt},            {"", std::nullopt},           {"leftt", std::nullopt},
        {"77", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyCodeFromName(c.name), c.key) << c.name;
    // Covers the values from 1 to kKeyCodeCount - 1, so a code whose member name doesn't lead back
    // to itself fails here.
    for (int i = 1; i < kKeyCodeCount; ++i) {
        auto key = static_cast<KeyCode>(i);
        EXPECT_EQ(KeyCodeFromName(KeyCodeName(key)), key) << "member names round-trip: " << KeyCodeName(key);
    }
}

}  // namespace
}  // namespace lip
