#include "platform/app/WindowSession.h"

#include <SDL.h>

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <thread>

#include "platform/app/Application.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace lip {

WindowSession::~WindowSession() {
    // The renderer and the GUI pass leave the engine as they go.
    if (mixer_ && &AudioMixer::Current() == mixer_.get()) AudioMixer::Use(nullptr);
    mixer_.reset();
    gui_.reset();
}

bool WindowSession::Start(Engine& engine, const RunOptions& options) {
    WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.fullscreen = options.fullscreen;
    wo.safeAreaInset = options.safeAreaInset;
    if (options.msaa >= 0) wo.msaaSamples = options.msaa;
    else wo.msaaOffOnSoftware = true;
    if (!window_.Open(wo)) {
        error_ = window_.error();
        return false;
    }
    const auto fonts = engine.assetDir() / "fonts";
    if (!renderer_.Init(fonts / "DejaVuSans.ttf")) {
        error_ = "the renderer's shaders do not build (see the log)";
        return false;
    }
    renderer_.SetViewport(window_.drawableWidth(), window_.drawableHeight());
    engine_ = &engine;
    engine.AddSystem(&renderer_);
    gui_ = std::make_unique<GuiPass>();
    if (gui_->Init(window_.handle(), window_.glContext(), fonts / "DejaVuSans.ttf", fonts / "DejaVuSans-Bold.ttf")) {
        engine.AddSystem(gui_.get());
        window_.rawEventHook = [this](const SDL_Event& e) {
            gui_->ProcessEvent(e);
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F5 && !e.key.repeat) reloadKey_ = true;
        };
        const bool inspector = Inspector::Allowed();
        gui_->panels = [this, &engine, inspector] {
            if (inspector && window_.inspectorRequested()) inspector_.Draw(engine.world());
            DrawReloadError();
        };
    } else {
        gui_.reset();
    }
    // A reload is no input a recording keeps, so recorded and replayed sessions do without live reload.
    if (options.replayPath.empty() && options.recordPath.empty()) watcher_ = std::make_unique<SceneWatcher>(engine);
    if (!options.noSound) {
        mixer_ = std::make_unique<SdlAudioMixer>();
        if (mixer_->Open()) {
            AudioMixer::Use(mixer_.get());
        } else {
            Log::Warning(mixer_->error() + "; sounds play silently");
            mixer_.reset();
        }
    }
    return true;
}

// A reload that failed, or loaded with errors, says so over the game until the next clean one.
void WindowSession::DrawReloadError() {
    if (!watcher_ || watcher_->error().empty()) return;
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.85f);
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(ImGui::GetIO().DisplaySize.x - 16, FLT_MAX));
    ImGui::Begin("##reload", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs);
    // The GUI font is baked large for the game's own text; a note this long wants about 45 lines to the screen.
    ImGui::SetWindowFontScale(std::max(11.0f, ImGui::GetIO().DisplaySize.y / 45.0f) / GuiPass::kBakedFontSize);
    ImGui::PushTextWrapPos(ImGui::GetIO().DisplaySize.x - 32);
    ImGui::TextColored(ImVec4(1, 0.45f, 0.45f, 1), "%s",
                       watcher_->errorIsFatal() ? "Reload failed; the running scene stays (F5 retries):"
                                                : "Reloaded with errors (the fields keep their defaults):");
    ImGui::TextUnformatted(watcher_->error().c_str());
    ImGui::PopTextWrapPos();
    ImGui::End();
}

int WindowSession::Run(Engine& engine, const RunOptions& options, const volatile std::sig_atomic_t& interrupted,
                       const std::function<bool()>& step) {
    const bool screenshot = !options.screenshotPath.empty();
    const int64_t frames = screenshot && options.frames < 0 ? 1 : options.frames;
    const auto frameTime = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(engine.clock().fixedStepDelta()));
    // Open-ended play follows the wall clock; counted and screenshot runs keep the fixed step, so frame N is the
    // same picture every time.
    if (!screenshot && frames < 0) engine.clock().SetFixedStep(false, engine.clock().fixedStepDelta());
    auto next = std::chrono::steady_clock::now();
    int code = 0;
    for (int64_t f = 0; (frames < 0 || f < frames) && !interrupted && !Application::quitRequested(); ++f) {
        if (!window_.PumpEvents(engine)) break;
        renderer_.SetViewport(window_.drawableWidth(), window_.drawableHeight());
        if (!step) engine.Step();
        else if (!step()) break;
        // Between frames, so the reload lands where a scene load would: after the frame's end.
        if (watcher_) {
            if (reloadKey_) watcher_->Reload();
            else watcher_->Poll();
        }
        reloadKey_ = false;
        if (screenshot && f == frames - 1) {
            auto px = renderer_.ReadPixels();
            if (GlRenderer::WritePng(options.screenshotPath, renderer_.viewportWidth(), renderer_.viewportHeight(), px))
                Log::Info("screenshot of frame " + std::to_string(f + 1) + " written to " + options.screenshotPath);
            else
                code = 1;
        }
        window_.SwapBuffers();
        if (!screenshot) {
            // Keeps real-time pace where the swap does not wait for the display (no vsync, Xvfb).
            next += frameTime;
            auto now = std::chrono::steady_clock::now();
            if (next > now) std::this_thread::sleep_until(next);
            else next = now;
        }
    }
    return code;
}

}  // namespace lip
