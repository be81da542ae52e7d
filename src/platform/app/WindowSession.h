#pragma once
// Everything a window run adds around the engine: the window and its input, the renderer, the GUI pass and the
// sound device, plus the frame loop that paces them and takes the screenshot.
#include <csignal>
#include <functional>
#include <memory>
#include <string>

#include "platform/app/CommandLine.h"
#include "platform/app/SceneWatcher.h"
#include "platform/app/Window.h"
#include "platform/audio/SdlAudioMixer.h"
#include "platform/render/GlRenderer.h"
#include "platform/ui/GuiPass.h"
#include "platform/ui/Inspector.h"

namespace lip {

class Engine;

class WindowSession {
public:
    WindowSession() = default;
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // Opens the window and plugs renderer, GUI and sound into the engine. False, with the reason in error(), when
    // no window can be had; a missing sound device only falls back to the silent mixer.
    bool Start(Engine& engine, const RunOptions& options);
    const std::string& error() const { return error_; }

    // Runs frames until quit, the window closes, `interrupted` is set or options.frames have run. Returns the exit
    // code: 1 when the screenshot could not be written.
    // `step` runs one frame (a replay's recorded one, say) and says whether to go on; by default engine.Step().
    int Run(Engine& engine, const RunOptions& options, const volatile std::sig_atomic_t& interrupted,
            const std::function<bool()>& step = {});

    Window& window() { return window_; }
    // Live reload of the running scene's files; null for replays and --record runs, whose frames must match.
    SceneWatcher* watcher() { return watcher_.get(); }
    Inspector& inspector() { return inspector_; }
    GlRenderer& renderer() { return renderer_; }
    bool soundDevice() const { return mixer_ != nullptr; }

private:
    void DrawReloadError();

    Engine* engine_ = nullptr;
    Window window_;
    GlRenderer renderer_;
    std::unique_ptr<GuiPass> gui_;
    Inspector inspector_;
    std::unique_ptr<SdlAudioMixer> mixer_;
    std::unique_ptr<SceneWatcher> watcher_;
    bool reloadKey_ = false;  // F5 since the last frame
    std::string error_;
};

}  // namespace lip
