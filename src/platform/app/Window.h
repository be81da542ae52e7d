#pragma once
// The desktop window standing in for the phone: an SDL2 window with an OpenGL 3.3 core context. It turns SDL's
// events into the engine's input, screen size and app focus / pause state.
//
// Pointer: the left mouse button and the first finger both act as the primary pointer, in drawable pixels from
// the bottom-left (the window's size times its high-DPI scale). "Mouse X" is therefore
// InputState::kMouseAxisScale units per drawable pixel of sideways movement, as in a headless scripted run.
// Keys: arrows, letters, digits and the few named keys KeyCode knows; F1 is kept for the inspector.
// Gamepads (any SDL knows as a game controller, plugged in before or during the run) steer and press through
// GamepadSteering.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/core/Math.h"
#include "platform/input/GamepadSteering.h"

union SDL_Event;
struct SDL_Window;
struct _SDL_GameController;

namespace lip {

class Engine;
class InputState;

struct WindowOptions {
    std::string title;  // empty: the product name
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    bool visible = true;
    int safeAreaInset = 0;  // simulated notch, drawable pixels off the top
    // Samples per pixel; a driver without multisampled windows gets a plain one instead. 0 or 1: none.
    int msaaSamples = 4;
    // No multisampling after all where the GL renderer turns out to be a software rasteriser, on which 4x samples
    // cost a frame more than its whole budget (the game's default when --msaa is not given).
    bool msaaOffOnSoftware = false;
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window and its GL context and makes it current. False, with the reason in error(), when there is
    // no display or no GL 3.3 core. SDL's offscreen and dummy drivers count as no display unless SDL_VIDEODRIVER
    // asks for them: SDL falls back to them on its own, and a window nobody can see would run forever.
    bool Open(const WindowOptions& options);
    const std::string& error() const { return error_; }
    // Whether a GL_RENDERER string names a software rasteriser (Mesa's llvmpipe, softpipe, swrast).
    static bool IsSoftwareRenderer(const char* renderer);
    // Samples per pixel the window really got (0 without multisampling).
    int msaaSamples() const { return msaaSamples_; }
    bool isOpen() const { return window_ != nullptr; }

    // Drains SDL's queue into the engine: input, screen size, focus and pause. False once the window was closed.
    bool PumpEvents(Engine& engine);
    // Handles one event (exposed so tests can push synthetic events through the same path).
    void HandleEvent(const SDL_Event& event, Engine& engine);
    // Called for every event before the engine sees it (the GUI pass takes its share here).
    std::function<void(const SDL_Event&)> rawEventHook;
    // A replay feeds the game from its recording: the window then passes on no input, focus or size change.
    bool replaying = false;
    // While this answers true a desktop panel (share sheet, review) owns the pointer and the keys: presses and
    // moves reach only the GUI pass, so the game under the panel neither sees nor records them.
    std::function<bool()> panelOpen;
    // F1 toggles this; the inspector reads it.
    bool inspectorRequested() const { return inspectorRequested_; }

    void SwapBuffers();
    int drawableWidth() const { return drawableW_; }
    int drawableHeight() const { return drawableH_; }
    SDL_Window* handle() const { return window_; }
    void* glContext() const { return context_; }

    // A window-space point (top-left origin, window units) in drawable pixels from the bottom-left.
    Vector2 ToScreen(float windowX, float windowY) const;

    // Why the video driver SDL picked shows nothing, or empty when it is a real display. `requested` is the
    // SDL_VIDEODRIVER setting, which may name several drivers.
    static std::string InvisibleDriverReason(const char* current, const char* requested);

private:
    void UpdateSize();
    void OpenController(int joystickIndex);
    void CloseController(int32_t instanceId, Engine& engine);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::string error_;
    int drawableW_ = 0, drawableH_ = 0;
    int windowW_ = 1, windowH_ = 1;
    int safeAreaInset_ = 0;
    int msaaSamples_ = 0;
    bool minimized_ = false;
    bool inspectorRequested_ = false;
    int64_t primaryFinger_ = -1;  // the finger acting as the pointer, -1 when none
    bool sdlVideoOwned_ = false;
    bool sdlControllerOwned_ = false;
    std::map<int32_t, _SDL_GameController*> controllers_;  // by joystick instance id
    GamepadSteering gamepad_;
};

}  // namespace lip
