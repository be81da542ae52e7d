/*
 * Runs an SDL2 window with an OpenGL 3.3 core context and feeds what SDL reports into the engine.
 * Open finds a working pixel format by trial and takes the first sizes. From then on PumpEvents
 * drains the queue, and each event goes through HandleEvent, which shows it to the raw hook,
 * tracks gamepads, applies the replay and panel filters and only then touches input, focus or
 * pause. Mouse and finger positions are scaled with the sizes UpdateSize last stored. Whatever a
 * failed Open leaves behind is released by the destructor.
 */
#include "platform/app/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

#include "BuildSettings.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/KeyCode.h"

namespace lip {

namespace {
// Empty for a key the game has no code for; HandleEvent then drops the event.
std::optional<KeyCode> MapKey(SDL_Keycode k) {
    // Relies on the letters being consecutive in KeyCode, as they are in SDL: SDLK_c is 2 past
    // SDLK_a, so it becomes KeyCode::A + 2. The digits below work the same way from Alpha0.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    switch (k) {
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        default: return std::nullopt;
    }
}
}  // namespace

// Undoes Open in reverse: pads before their subsystem, the context before its window, the window
// before video. Each step checks its own flag or pointer, because Open may have stopped at any
// point.
Window::~Window() {
    for (auto& [id, pad] : controllers_) SDL_GameControllerClose(pad);
    if (sdlControllerOwned_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (sdlVideoOwned_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::Open(const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("no display: ") + SDL_GetError();
        return false;
    }
    // Set before the driver check, so that a refusal there still shuts video down in the
    // destructor.
    sdlVideoOwned_ = true;
    error_ = InvisibleDriverReason(SDL_GetCurrentVideoDriver(), SDL_getenv("SDL_VIDEODRIVER"));
    if (!error_.empty()) return false;
    // A game without a pad still plays; SDL reports pads already plugged in as they are added.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) sdlControllerOwned_ = true;
    else Log::Debug(std::string("no gamepad support: ") + SDL_GetError());
    // SDL reads these attributes when the window and context are created, so they have to be set
    // before the loop below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // High-DPI windows may have more drawable pixels than window units, which is why both sizes
    // are kept and ToScreen scales between them.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!options.visible) flags |= SDL_WINDOW_HIDDEN;
    const std::string title = options.title.empty() ? std::string(build::kProductName) : options.title;
    // Drivers differ in which sample counts they offer, and some refuse the visual only when the window or the
    // context is made; so each count is tried down to none before the window gives up.
    std::vector<int> counts;
    // Halves down to 2, then adds plain rendering: 8 gives 8, 4, 2, 0, while 6 gives 6, 3, 0. A
    // request of 0 or 1 leaves just the 0.
    for (int n = options.msaaSamples; n > 1; n /= 2) counts.push_back(n);
    counts.push_back(0);
    bool software = false;
    for (int samples : counts) {
        // Once a software rasteriser is found, the remaining multisampled counts are passed over
        // and the plain window is tried next.
        if (software && samples > 1) continue;
        // Both attributes are written on each pass, since SDL keeps the values of the previous
        // attempt.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, flags);
        // A refused window is not final: the next lower count gets its turn, and error_ keeps the
        // latest reason.
        if (!window_) {
            error_ = std::string("cannot create the window: ") + SDL_GetError();
            continue;
        }
        context_ = SDL_GL_CreateContext(window_);
        // The renderer is known only once a context exists; the pixel format cannot change after, so a software
        // rasteriser gets a new window without samples.
        if (context_ && samples > 1 && options.msaaOffOnSoftware &&
            IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)))) {
            Log::Info("software rasteriser: no multisampling (--msaa N asks for it)");
            software = true;
            SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
            context_ = nullptr;
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            continue;
        }
        if (context_) {
            msaaSamples_ = samples > 1 ? samples : 0;
            // Logs only a forced step down. With 4 asked and 2 obtained it says so; the software
            // case has already logged its own message.
            if (samples != options.msaaSamples && options.msaaSamples > 1 && !software)
                Log::Info("no " + std::to_string(options.msaaSamples) + "x multisampling here; using " +
                             (samples > 1 ? std::to_string(samples) + "x" : std::string("none")));
            break;
        }
        // The message is read before the window is destroyed, as further SDL calls may replace it.
        error_ = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    // Reached with nulls only when the last attempt, the one without samples, failed too; error_
    // then holds its reason.
    if (!window_ || !context_) return false;
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    // epoxy gives the version as major times ten plus minor, so 3.3 is 33, and 31 is reported as
    // "3.1".
    if (epoxy_gl_version() < 33) {
        error_ = "OpenGL 3.3 or later is needed, found " + std::to_string(epoxy_gl_version() / 10) + "." +
                 std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    // Asks for swaps in step with the display's refresh; the result is not checked, so a driver
    // that refuses still runs.
    SDL_GL_SetSwapInterval(1);
    safeAreaInset_ = std::max(0, options.safeAreaInset);
    UpdateSize();
    Log::Info(std::string("window open, OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
              (msaaSamples_ ? ", " + std::to_string(msaaSamples_) + "x multisampling" : std::string()));
    return true;
}

// Matches any part of the name without regard to case, so a longer string such as "llvmpipe (LLVM
// ...)" counts. Null counts as hardware.
bool Window::IsSoftwareRenderer(const char* renderer) {
    if (!renderer) return false;
    std::string name(renderer);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

std::string Window::InvisibleDriverReason(const char* current, const char* requested) {
    // A string_view must not be built from a null pointer, so a missing driver name becomes empty
    // and passes as a real display.
    const std::string_view driver = current ? current : "";
    if (driver != "offscreen" && driver != "dummy") return {};
    // SDL_VIDEODRIVER may list drivers to try in turn, separated by commas.
    std::string_view asked = requested ? requested : "";
    while (!asked.empty()) {
        const size_t comma = asked.find(',');
        // With "x11,offscreen" and the driver offscreen, the first pass compares "x11", drops it
        // with its comma, and the second matches. At the last entry comma is npos, so substr takes
        // the whole rest.
        if (asked.substr(0, comma) == driver) return {};
        if (comma == std::string_view::npos) break;
        asked.remove_prefix(comma + 1);
    }
    return "no display (SDL fell back to its " + std::string(driver) + " video driver, which shows nothing)";
}

void Window::OpenController(int joystickIndex) {
    if (!SDL_IsGameController(joystickIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(joystickIndex);
    if (!pad) {
        Log::Warning(std::string("gamepad: cannot open it: ") + SDL_GetError());
        return;
    }
    // The device index shifts as pads come and go; the instance id stays with this connection, and
    // later events carry it, so it is the map key.
    const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (controllers_.count(id)) {
        SDL_GameControllerClose(pad);  // SDL counts opens; one is ours already
        return;
    }
    controllers_[id] = pad;
    const char* name = SDL_GameControllerName(pad);
    Log::Info(std::string("gamepad connected: ") + (name ? name : "unnamed"));
}

void Window::CloseController(int32_t instanceId, Engine& engine) {
    auto it = controllers_.find(instanceId);
    // A removed device that was never opened here, such as a plain joystick, is ignored.
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(it->second);
    controllers_.erase(it);
    gamepad_.Release(instanceId, engine.input());
}

void Window::UpdateSize() {
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
    // A size of zero would make ToScreen and the DPI scaling divide by zero, so every side is at
    // least 1.
    windowW_ = std::max(1, windowW_);
    windowH_ = std::max(1, windowH_);
    drawableW_ = std::max(1, drawableW_);
    drawableH_ = std::max(1, drawableH_);
    Screen::SetSize(drawableW_, drawableH_);
    if (safeAreaInset_ > 0) {
        // Screen's origin is at the bottom, so lowering the height cuts from the top: 960 pixels
        // with an inset of 60 leave 0 to 900. The clamp keeps at least one row.
        int inset = std::min(safeAreaInset_, drawableH_ - 1);
        Screen::SetSafeArea(Rect(0, 0, static_cast<float>(drawableW_), static_cast<float>(drawableH_ - inset)));
    }
    float ddpi = 0;
    int display = SDL_GetWindowDisplayIndex(window_);
    // Scales the display's figure to drawable pixels: 96 with a 540-unit window and 1080 drawable
    // pixels gives 192. When SDL has no figure, the earlier DPI stays.
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        Screen::SetDpi(ddpi * static_cast<float>(drawableW_) / static_cast<float>(windowW_));
}

// Scales, then flips y. With a 540x960 window and a 1080x1920 drawable, (100, 200) becomes (200,
// 1920 - 400) = (200, 1520).
Vector2 Window::ToScreen(float windowX, float windowY) const {
    float sx = static_cast<float>(drawableW_) / static_cast<float>(windowW_);
    float sy = static_cast<float>(drawableH_) / static_cast<float>(windowH_);
    return {windowX * sx, static_cast<float>(drawableH_) - windowY * sy};
}

namespace {
// Releases still pass, so nothing held when a panel opened stays held after it.
bool IsPlayerPressOrMove(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION: return true;
        // F1 gets past an open panel, so the inspector can still be toggled.
        case SDL_KEYDOWN: return e.key.keysym.sym != SDLK_F1;
        default: return false;
    }
}
}  // namespace

bool Window::PumpEvents(Engine& engine) {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The loop goes on after a quit, so events queued behind it are still handled.
        if (e.type == SDL_QUIT) open = false;
        HandleEvent(e, engine);
    }
    return open;
}

void Window::HandleEvent(const SDL_Event& e, Engine& engine) {
    if (rawEventHook) rawEventHook(e);
    InputState& in = engine.input();
    // For an added pad SDL puts the device index in this field, for a removed one the instance id.
    // Both run ahead of the replay filter, so the list of open pads stays current during a replay.
    if (e.type == SDL_CONTROLLERDEVICEADDED) OpenController(e.cdevice.which);
    if (e.type == SDL_CONTROLLERDEVICEREMOVED) CloseController(e.cdevice.which, engine);
    // Only closing the window and pressing F1 get through a replay; live input, focus or size
    // changes would make the game differ from its recording.
    if (replaying && e.type != SDL_QUIT && !(e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1)) return;
    if (panelOpen && panelOpen() && IsPlayerPressOrMove(e)) return;
    switch (e.type) {
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                gamepad_.StickX(static_cast<float>(e.caxis.value) / 32767.0f, in, e.caxis.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: gamepad_.DpadLeft(down, in, e.cbutton.which); break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: gamepad_.DpadRight(down, in, e.cbutton.which); break;
                case SDL_CONTROLLER_BUTTON_A: gamepad_.ButtonA(down, in, e.cbutton.which); break;
                default: break;
            }
            break;
        }
        case SDL_QUIT: Application::Quit(0); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // fingers come as finger events
            Vector2 p = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.button.button == SDL_BUTTON_LEFT) {
                if (down) in.PointerDown(p.x, p.y);
                else in.PointerUp(p.x, p.y);
            } else if (e.button.button == SDL_BUTTON_RIGHT || e.button.button == SDL_BUTTON_MIDDLE) {
                // These buttons go in as keys and carry no position; only the left button moves
                // the primary pointer.
                KeyCode k = e.button.button == SDL_BUTTON_RIGHT ? KeyCode::Mouse1 : KeyCode::Mouse2;
                if (down) in.KeyDown(k);
                else in.KeyUp(k);
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Vector2 p = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            in.PointerMove(p.x, p.y);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto id = static_cast<int64_t>(e.tfinger.fingerId);
            // The first finger down owns the pointer until it lifts, and others are ignored. A
            // second finger still down at that moment does not take over; the next new touch does.
            if (e.type == SDL_FINGERDOWN && primaryFinger_ < 0) primaryFinger_ = id;
            if (id != primaryFinger_) break;
            // Finger coordinates are 0..1 over the window, from the top-left.
            Vector2 p{e.tfinger.x * static_cast<float>(drawableW_), (1.0f - e.tfinger.y) * static_cast<float>(drawableH_)};
            // On a 1080x1920 drawable, a touch at (0.25, 0.1) arrives here as (270, 1728).
            if (e.type == SDL_FINGERDOWN) in.PointerDown(p.x, p.y);
            else if (e.type == SDL_FINGERMOTION) in.PointerMove(p.x, p.y);
            else {
                in.PointerUp(p.x, p.y);
                primaryFinger_ = -1;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped, so a held key gives one KeyDown until its release, and
            // holding F1 toggles the inspector once.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_F1) {
                if (e.type == SDL_KEYDOWN) inspectorRequested_ = !inspectorRequested_;
                break;
            }
            if (auto k = MapKey(e.key.keysym.sym)) {
                if (e.type == SDL_KEYDOWN) in.KeyDown(*k);
                else in.KeyUp(*k);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: UpdateSize(); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    Application::SetFocused(true);
                    engine.SetApplicationFocused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Keys released while the window is away would otherwise stay held.
                    gamepad_.ReleaseAll(in);
                    in.Reset();
                    Application::SetFocused(false);
                    engine.SetApplicationFocused(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    // The flag makes sure a pause is sent once and resumed once. RESTORED and
                    // MAXIMIZED also arrive when a window that was never minimised changes size,
                    // and then no resume must go out.
                    if (!minimized_) {
                        Application::SetPaused(true);
                        engine.SetApplicationPaused(true);
                    }
                    minimized_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    if (minimized_) {
                        Application::SetPaused(false);
                        engine.SetApplicationPaused(false);
                    }
                    minimized_ = false;
                    break;
                default: break;
            }
            break;
        default: break;
    }
}

void Window::SwapBuffers() {
    if (window_) SDL_GL_SwapWindow(window_);
}

}  // namespace lip
