// SDL events into the engine, without opening a window: the event handling is plain data in, engine state out.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/Window.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace lip {

class AppStateRecorder : public Component {
    LIP_COMPONENT(AppStateRecorder, Component)
public:
    std::vector<std::string> calls;
    void OnApplicationPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { calls.push_back(focused ? "focus" : "blur"); }
};
LIP_REGISTER_COMPONENT(AppStateRecorder)

namespace {

SDL_Event WindowEvent(Uint8 kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

class WindowEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::Reset();
        recorder = engine.world().CreateObject("Recorder")->AddComponent<AppStateRecorder>();
    }
    void TearDown() override { Application::Reset(); }
    void Send(const SDL_Event& e) { window.HandleEvent(e, engine); }
    Engine engine;
    Window window;  // never opened
    AppStateRecorder* recorder = nullptr;
};

TEST_F(WindowEventsTest, FocusAndMinimiseReachComponentsAndTheAppFlagsOnce) {
    Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(Application::isFocused());
    Send(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    Send(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));  // repeated by some window managers
    EXPECT_TRUE(Application::isPaused());
    Send(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    Send(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_FALSE(Application::isPaused());
    EXPECT_TRUE(Application::isFocused());
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
}

TEST_F(WindowEventsTest, ArrowsAndLettersDriveKeysAndHorizontalWhileF1AndRepeatsDoNot) {
    Send(Key(SDL_KEYDOWN, SDLK_RIGHT));
    Send(Key(SDL_KEYDOWN, SDLK_a));
    Send(Key(SDL_KEYDOWN, SDLK_a, true));
    Send(Key(SDL_KEYDOWN, SDLK_F1));
    engine.input().BeginFrame(0.1f);
    EXPECT_TRUE(engine.input().GetKey(KeyCode::RightArrow));
    EXPECT_TRUE(engine.input().GetKeyDown(KeyCode::A));
    EXPECT_EQ(engine.input().GetAxisRaw("Horizontal"), 0.0f);  // right and left cancel
    EXPECT_TRUE(window.inspectorRequested());
    EXPECT_EQ(engine.input().pendingEventCount(), 0u) << "a key repeat must not queue a second press";

    Send(Key(SDL_KEYUP, SDLK_a));
    engine.input().BeginFrame(0.1f);
    EXPECT_EQ(engine.input().GetAxisRaw("Horizontal"), 1.0f);

    // Focus loss lets go of everything still held.
    Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    engine.input().BeginFrame(0.1f);
    EXPECT_FALSE(engine.input().GetKey(KeyCode::RightArrow));
}

TEST_F(WindowEventsTest, QuitEventAsksTheAppToQuit) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    Send(e);
    EXPECT_TRUE(Application::quitRequested());
}

// A virtual pad through SDL's game controller API, arriving and leaving as a plugged-in one does: the stick and
// the d-pad hold the arrows the runner steers by, A presses Return, and unplugging lets go of what it held.
TEST_F(WindowEventsTest, AVirtualGamepadSteersPressesAndLetsGoWhenUnplugged) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    struct Quit {
        ~Quit() { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
    } quit;
    const int index =
        SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) GTEST_SKIP() << "this SDL has no virtual joysticks: " << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    InputState& in = engine.input();
    auto frame = [&] {
        SDL_GameControllerUpdate();
        for (SDL_Event e; SDL_PollEvent(&e);) Send(e);
        in.BeginFrame(1.0f / 60);
    };
    auto stick = [&](Sint16 x) {
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, x);
        frame();
    };
    auto button = [&](SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(pad, b, down ? 1 : 0);
        frame();
    };
    frame();

    stick(-32768);
    EXPECT_TRUE(in.GetKey(KeyCode::LeftArrow));
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), -1.0f);
    stick(-12000);  // eased back, but not to the middle
    EXPECT_TRUE(in.GetKey(KeyCode::LeftArrow));
    stick(0);
    EXPECT_FALSE(in.GetKey(KeyCode::LeftArrow));
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 0.0f);

    button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 1.0f);
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(in.GetKeyDown(KeyCode::Return));
    button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_TRUE(in.GetKeyUp(KeyCode::Return));

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    frame();
    EXPECT_FALSE(in.GetKey(KeyCode::RightArrow)) << "the d-pad was held when the pad went away";
}

}  // namespace
}  // namespace lip
