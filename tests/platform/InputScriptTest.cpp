/*
 * Checks that input scripts parse, play back and serialise. A script comes from JSON text, a file
 * or builder calls, and Player then drives it into an InputState frame by frame: Apply feeds the
 * events of one frame and BeginFrame makes them visible to queries. Expectations read the state
 * after stepping to a given frame, or look at the ordered event list directly. Rejected input is
 * judged by its error text, which has to say where the script came from and what is wrong with it.
 */
#include "platform/input/InputScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/input/Input.h"

namespace lip {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Plays a script frame by frame the way the engine does: feed frame N, then begin frame N.
struct Player {
    explicit Player(const InputScript& s) : script(s) {}
    const InputScript& script;
    InputState state;
    int64_t frame = 0;
    std::vector<std::pair<int64_t, bool>> focus;  // (frame, focused) as the app heard it
    void Step() {
        // The callback runs inside Apply, before frame is incremented, so each focus entry carries
        // the frame whose events are being fed. Apply must come before BeginFrame: events queued
        // after it would show up one frame late.
        script.Apply(frame, state, [this](bool focused) { focus.emplace_back(frame, focused); });
        state.BeginFrame(kDt);
        ++frame;
    }
    // Inclusive and resumable: after StepTo(9) the state shows frame 9 and the next frame to feed
    // is 10. A frame that has already been played does nothing, so tests ask for rising numbers.
    void StepTo(int64_t last) {
        while (frame <= last) Step();
    }
};

std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Plays the first JSON block of the page itself, not a copy, so an edit that changes its events
// also has to change the numbers expected here.
TEST(InputScript, DocumentedExampleParsesAndPlays) {
    // The example in the format's documentation must stay valid.
    auto root = std::filesystem::path(LIPSTICK_TEST_DATA).parent_path().parent_path();
    std::string doc = ReadText(root / "docs" / "input-script.md");
    auto begin = doc.find("```json\n");
    ASSERT_NE(begin, std::string::npos);
    // Skips the marker: three backticks, four letters and the newline make 8 characters.
    begin += 8;
    auto end = doc.find("```", begin);
    std::string error;
    auto script = InputScript::Parse(doc.substr(begin, end - begin), "input-script.md", &error);
    ASSERT_TRUE(script) << error;

    Player p(*script);
    p.StepTo(9);
    EXPECT_FALSE(p.state.pointerHeld());
    p.StepTo(10);
    EXPECT_TRUE(p.state.pointerWentDown());
    EXPECT_EQ(p.state.pointerPosition(), (Vector2{270, 480}));
    p.StepTo(12);
    // The release on frame 13 happens in place at (330, 482), so frame 12 ended there, and a delta
    // of (30, 2) puts the end of frame 11 at (300, 480).
    EXPECT_EQ(p.state.pointerDelta(), (Vector2{30, 2}));
    p.StepTo(13);
    EXPECT_TRUE(p.state.pointerWentUp());
    EXPECT_EQ(p.state.pointerPosition(), (Vector2{330, 482})) << "an up without x, y releases in place";
    p.StepTo(30);
    EXPECT_TRUE(p.state.GetKeyDown(KeyCode::LeftArrow));
    EXPECT_FLOAT_EQ(p.state.GetAxisRaw("Horizontal"), -1.0f);
    p.StepTo(90);
    EXPECT_TRUE(p.state.GetKeyUp(KeyCode::LeftArrow));
    p.StepTo(420);
    EXPECT_EQ(p.focus, (std::vector<std::pair<int64_t, bool>>{{120, false}, {420, true}}));
    EXPECT_EQ(script->lastFrame(), 420);
}

// Sorting has to be stable: the frames become 2, 2, 5, 5, and events that tie keep their order in
// the text, so the pointer press precedes space and (9, 9) precedes (3, 3).
TEST(InputScript, EventsAreOrderedByFrameAndKeepFileOrderWithinAFrame) {
    auto script = InputScript::Parse(R"({"events": [
        {"frame": 5, "pointer": "move", "x": 9, "y": 9},
        {"frame": 2, "pointer": "down", "x": 1, "y": 1},
        {"frame": 5, "pointer": "move", "x": 3, "y": 3},
        {"frame": 2, "key": "space", "state": "down"}
    ]})", "t.json");
    ASSERT_TRUE(script);
    const auto& e = script->events();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].kind, InputScriptEvent::Kind::PointerDown);
    EXPECT_EQ(e[1].kind, InputScriptEvent::Kind::KeyDown);
    EXPECT_EQ(e[2].position, (Vector2{9, 9}));
    EXPECT_EQ(e[3].position, (Vector2{3, 3}));

    Player p(*script);
    p.StepTo(5);
    EXPECT_EQ(p.state.pointerPosition(), (Vector2{3, 3})) << "the later move of frame 5 wins";
}

// Each row pairs a bad script with a piece of the message it must produce. Matching a substring
// leaves the rest of the wording free, but pins the path, such as events[0].frame, where the row
// gives one.
TEST(InputScript, MalformedScriptsNameTheEventAndField) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // In the row with two events the first is valid, because an up may omit x and y while a down
    // may not; the expected index 1 is the position in the array.
    const Case cases[] = {
        {"{\"events\": [", "not valid JSON"},
        {"", "not valid JSON"},
        {"[]", "expected an object at the top, got array"},
        {"{}", "missing \"events\""},
        {R"({"events": {}})", "\"events\": expected an array, got object"},
        {R"({"events": [], "speed": 2})", "\"speed\": unknown top-level field"},
        {R"({"events": [7]})", "events[0]: expected an object, got integer"},
        {R"({"events": [{"pointer": "down", "x": 1, "y": 1}]})", "events[0]: missing \"frame\""},
        {R"({"events": [{"frame": -2, "pointer": "up"}]})", "events[0].frame: must be 0 or more, got -2"},
        {R"({"events": [{"frame": 1.5, "pointer": "up"}]})", "events[0].frame: expected a whole number"},
        {R"({"events": [{"frame": "3", "pointer": "up"}]})", "events[0].frame: expected a whole number, got string"},
        {R"({"events": [{"frame": 1}]})", "events[0]: needs \"pointer\", \"key\" or \"focus\""},
        {R"({"events": [{"frame": 1, "pointer": "up", "key": "a", "state": "up"}]})", "has more than one of"},
        {R"({"events": [{"frame": 1, "focus": "lost", "key": "a", "state": "up"}]})", "has more than one of"},
        {R"({"events": [{"frame": 1, "focus": "away"}]})", "events[0].focus: expected \"lost\" or \"gained\""},
        {R"({"events": [{"frame": 1, "focus": false}]})", "events[0].focus: expected a string, got boolean"},
        {R"({"events": [{"frame": 1, "focus": "lost", "x": 1}]})", "events[0].x: unknown field for a focus event"},
        {R"({"events": [{"frame": 1, "pointer": "tap", "x": 1, "y": 1}]})", "events[0].pointer: expected \"down\""},
        {R"({"events": [{"frame": 1, "pointer": 3}]})", "events[0].pointer: expected a string, got integer"},
        {R"({"events": [{"frame": 0, "pointer": "up"}, {"frame": 1, "pointer": "down"}]})",
         "events[1].x: missing"},
        {R"({"events": [{"frame": 1, "pointer": "move", "x": 2}]})", "events[0].y: missing"},
        {R"({"events": [{"frame": 1, "pointer": "down", "x": "2", "y": 1}]})",
         "events[0].x: expected a number, got string"},
        {R"({"events": [{"frame": 1, "pointer": "down", "x": 2, "y": 1e300}]})", "events[0].y: out of range"},
        {R"({"events": [{"frame": 1, "pointer": "down", "x": 2, "y": 1, "z": 0}]})",
         "events[0].z: unknown field for a pointer event"},
        {R"({"events": [{"frame": 1, "key": "warp", "state": "down"}]})", "events[0].key: unknown key \"warp\""},
        {R"({"events": [{"frame": 1, "key": "a"}]})", "events[0].state: missing"},
        {R"({"events": [{"frame": 1, "key": "a", "state": "pressed"}]})", "events[0].state: expected \"down\""},
        {R"({"events": [{"frame": 1, "key": "a", "state": "up", "x": 1}]})",
         "events[0].x: unknown field for a key event"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto script = InputScript::Parse(c.text, "bad.json", &error);
        EXPECT_FALSE(script) << c.text;
        EXPECT_NE(error.find("input script \"bad.json\": "), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error << "\nwanted: " << c.expected;
    }
}

// Covers a missing path, a directory and a file with a bad event before one that loads. For the
// bad event the message needs both the path and the field.
TEST(InputScript, LoadReportsMissingFilesAndReadsRealOnes) {
    std::string error;
    EXPECT_FALSE(InputScript::Load("/nonexistent/run.json", &error));
    EXPECT_NE(error.find("\"/nonexistent/run.json\""), std::string::npos) << error;
    EXPECT_FALSE(InputScript::Load(std::filesystem::temp_directory_path(), &error)) << "a directory";

    // The process id keeps test processes that run side by side from writing to the same file.
    auto path = std::filesystem::temp_directory_path() / ("input-script-test-" + std::to_string(::getpid()) + ".json");
    {
        // Leaving the inner block closes the stream and flushes the text before Load opens the
        // file.
        std::ofstream out(path);
        out << R"({"events": [{"frame": 3, "pointer": "down", "x": 1}]})";
    }
    EXPECT_FALSE(InputScript::Load(path, &error));
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_NE(error.find("events[0].y"), std::string::npos) << error;
    {
        std::ofstream out(path);
        out << R"({"events": [{"frame": 3, "key": "esc", "state": "down"}]})";
    }
    auto script = InputScript::Load(path, &error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->events().at(0).key, KeyCode::Escape);
    std::filesystem::remove(path);
}

TEST(InputScript, BuiltInCodeAndRoundTripsThroughTheFileFormat) {
    InputScript script;
    // The drag covers (100, -50) in 4 frames, so each moves by (25, -12.5): frame 4 presses,
    // frames 5 to 8 move and frame 9 releases. The tap presses on 20 and releases on 21. The bare
    // PointerUp on 40 gives the round trip an event without coordinates.
    script.Drag(4, {100, 100}, {200, 50}, 4).Tap(20, 5, 6).KeyDown(30, KeyCode::D).KeyUp(31, KeyCode::D).PointerUp(40);
    script.Focus(45, false).Focus(50, true);

    Player p(script);
    p.StepTo(4);
    EXPECT_TRUE(p.state.pointerWentDown());
    p.StepTo(5);
    EXPECT_EQ(p.state.pointerDelta(), (Vector2{25, -12.5f}));
    p.StepTo(8);
    EXPECT_EQ(p.state.pointerPosition(), (Vector2{200, 50}));
    EXPECT_TRUE(p.state.pointerHeld());
    p.StepTo(9);
    EXPECT_TRUE(p.state.pointerWentUp());
    p.StepTo(20);
    EXPECT_TRUE(p.state.pointerWentDown());
    p.StepTo(21);
    EXPECT_TRUE(p.state.pointerWentUp());

    std::string error;
    auto again = InputScript::Parse(script.ToJson(), "round-trip", &error);
    ASSERT_TRUE(again) << error;
    ASSERT_EQ(again->events().size(), script.events().size());
    for (size_t i = 0; i < script.events().size(); ++i) {
        // Positions are compared exactly. The halves in the drag, such as 87.5 on frame 5, have
        // exact binary forms, so they can survive the trip through text unchanged.
        const auto &a = script.events()[i], &b = again->events()[i];
        EXPECT_EQ(a.frame, b.frame);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.hasPosition, b.hasPosition);
        EXPECT_EQ(a.position, b.position);
        EXPECT_EQ(a.key, b.key);
    }
}

TEST(InputScript, FocusLossReleasesWhatIsHeldAndGoesToTheApp) {
    InputScript script;
    // No up event is scripted, so the releases seen on frame 3 can only come from the focus loss.
    script.KeyDown(1, KeyCode::D).PointerDown(1, 10, 10).Focus(3, false).Focus(6, true);
    Player p(script);
    p.StepTo(2);
    EXPECT_TRUE(p.state.GetKey(KeyCode::D));
    EXPECT_TRUE(p.state.pointerHeld());
    p.StepTo(3);
    EXPECT_FALSE(p.state.GetKey(KeyCode::D)) << "a key held while away would stay held";
    EXPECT_FALSE(p.state.pointerHeld());
    p.StepTo(6);
    EXPECT_EQ(p.focus, (std::vector<std::pair<int64_t, bool>>{{3, false}, {6, true}}));

    // Without a receiver the loss still releases, and nothing else happens.
    InputState state;
    // The key is pressed by hand, so the script contributes only frame 3, the focus loss, and the
    // two-argument Apply gives it no receiver.
    state.KeyDown(KeyCode::D);
    state.BeginFrame(kDt);
    script.Apply(3, state);
    state.BeginFrame(kDt);
    EXPECT_FALSE(state.GetKey(KeyCode::D));
}

// Builder calls drop a negative frame, while Parse rejects one with an error. An empty script
// reports -1 as its last frame, one below the first valid frame 0.
TEST(InputScript, NegativeFramesInCodeAreDropped) {
    InputScript script;
    script.PointerDown(-1, 0, 0).KeyDown(-5, KeyCode::A);
    EXPECT_TRUE(script.empty());
    EXPECT_EQ(script.lastFrame(), -1);
}

}  // namespace
}  // namespace lip
