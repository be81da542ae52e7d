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
#include "game/GameData.h"
#include "game/GameManager.h"
#include "runner/Player.h"
#include "services/VexoBridge.h"
#include "support/Harness.h"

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

SDL_Event PadButton(Uint32 type, SDL_GameControllerButton button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

SDL_Event PadStick(Sint16 x) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = x;
    return e;
}

// The shipped level scene played from a pad: A on the home screen presses play as a tap does, and the stick held
// left sets the runner off (the hint waiting for a first touch gives way) and takes it to the left.
TEST(GamepadInTheGameTest, APressStartsTheRunAndTheStickSteersTheRunner) {
    VexoBridge::ResetStatics();
    lip::test::Harness h;
    GameData::SetLevel(1);
    GameData::SetGlobalLevel(1);
    ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
    h.Step(5);
    ASSERT_NE(GameManager::instance, nullptr);
    ASSERT_FALSE(GameManager::instance->gameStart);
    Window window;  // never opened: the events take the path SDL's would
    window.HandleEvent(PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A), h.engine());
    h.Step();
    window.HandleEvent(PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A), h.engine());
    h.Step(5);
    EXPECT_TRUE(GameManager::instance->gameStart) << "A did not start the run";
    Player* player = GameManager::instance->CurrentPlayer.Get();
    ASSERT_NE(player, nullptr);
    const float before = player->transform()->position().x;
    window.HandleEvent(PadStick(-32768), h.engine());
    h.StepSeconds(0.5);
    EXPECT_LT(player->transform()->position().x, before - 0.3f) << "the stick did not steer";
    EXPECT_GT(player->transform()->position().z, 1.0f) << "the run did not set off";
    window.HandleEvent(PadStick(0), h.engine());
    h.Step();
    EXPECT_FALSE(h.input().GetKey(KeyCode::LeftArrow));
}

}  // namespace
}  // namespace lip
