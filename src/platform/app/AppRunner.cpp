#include "platform/app/AppRunner.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <thread>

#include "BuildSettings.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/app/Application.h"
#include "platform/app/WindowSession.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/SettingsStore.h"
#include "platform/input/InputScript.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/scene/StateDump.h"

namespace lip {

namespace {
volatile std::sig_atomic_t g_interrupted = 0;
void OnSignal(int) { g_interrupted = 1; }

constexpr size_t kMaxDumpLogLines = 20000;

std::filesystem::path DefaultUserDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / build::kProductName;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / build::kProductName;
    return std::filesystem::current_path() / "userdata";
}

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    return static_cast<bool>(out);
}
}  // namespace

int RunApp(const RunOptions& options, const EngineReady& onEngineReady) {
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }
    if (options.version) {
        std::cout << build::kProductName << " " << build::kAppVersion << " (" << build::kAppIdentifier << ")\n";
        return 0;
    }

    // Everything written to the log is kept for the dump (bounded) and copied to the user folder's log file.
    std::deque<LogLine> captured;
    std::ofstream logFile;
    int sink = Log::AddSink([&](const LogLine& l) {
        captured.push_back(l);
        if (captured.size() > kMaxDumpLogLines) captured.pop_front();
        if (logFile) logFile << LogLevelName(l.level) << ": " << l.text << "\n" << std::flush;
    });
    struct SinkGuard {
        int id;
        ~SinkGuard() { Log::RemoveSink(id); }
    } guard{sink};

    if (options.checkScenes) {
        Engine engine;
        auto errors = engine.scenes().CheckAll();
        std::vector<std::string> notes;
        auto needs = engine.scenes().CheckNeeds(&notes);
        errors.insert(errors.end(), needs.begin(), needs.end());
        for (auto& n : notes) std::cerr << "note: " << n << "\n";
        for (auto& e : errors) std::cerr << e << "\n";
        std::cerr << (errors.empty() ? "all scenes and templates are valid\n"
                                     : std::to_string(errors.size()) + " error(s) found\n");
        return errors.empty() ? 0 : 1;
    }

    std::filesystem::path userDir = options.userDir.empty() ? DefaultUserDir() : std::filesystem::path(options.userDir);
    std::error_code ec;
    std::filesystem::create_directories(userDir / "logs", ec);
    if (ec) {
        std::cerr << "lipstick: cannot create the user folder " << userDir << ": " << ec.message() << "\n";
        return 2;
    }
    logFile.open(userDir / "logs" / "lipstick.log", std::ios::trunc);
    Application::SetPersistentDataPath(userDir.string());

    std::optional<InputScript> script;
    if (!options.inputFile.empty()) {
        std::string error;
        script = InputScript::Load(options.inputFile, &error);
        if (!script) {
            std::cerr << "lipstick: " << error << "\n";
            return 2;
        }
    }

    auto store = SettingsStore::OpenFile(userDir / "settings.db");
    Engine engine;
    engine.UseSettingsStore(store.get());
    if (!options.settingsUrl.empty()) ServiceAddresses::SetSettingsBase(options.settingsUrl);
    // The ad network joins the engine before the window's GUI pass so that its overlay draws while the pass is
    // open, over everything the components drew. Headless or on autoplay nobody clicks: ads close when their
    // countdown ends.
    if (auto* ads = dynamic_cast<SimulatedAdNetwork*>(&AdNetwork::Agent())) {
        AdNetworkSettings settings = ads->settings();
        if (!options.adSettings.empty()) SimulatedAdNetwork::ParseSettings(options.adSettings, settings, nullptr);
        settings.autoClose = options.headless || options.autoplay;  // nobody there to press Close
        ads->Configure(settings);
        engine.AddSystem(ads);
    }
    // The window comes first so the screen size is right when the start scene lays out its UI.
    std::optional<WindowSession> window;
    if (options.headless) {
        // No window to report them: the screen is what the flags say, notch included.
        Screen::SetSize(options.width, options.height);
        const int inset = std::min(options.safeAreaInset, options.height - 1);
        if (inset > 0)
            Screen::SetSafeArea(Rect(0, 0, static_cast<float>(options.width), static_cast<float>(options.height - inset)));
    } else {
        window.emplace();
        if (!window->Start(engine, options)) {
            std::cerr << "lipstick: " << window->error() << "; run with --headless where there is no display\n";
            return 2;
        }
    }
    if (options.seed) Random::InitState(*options.seed);
    if (script) engine.beforeInput = [&](int64_t frame) { script->Apply(frame, engine.input()); };
    if (onEngineReady) onEngineReady(engine);

    bool loaded = false;
    if (!options.sceneFile.empty()) loaded = engine.LoadSceneFileNow(options.sceneFile);
    else if (!options.scene.empty()) loaded = engine.LoadSceneNow(options.scene);
    else if (auto first = engine.scenes().NameAt(0)) loaded = engine.LoadSceneNow(*first);
    else {
        Log::Warning("no scene list found; starting with an empty scene");
        loaded = true;
    }
    if (!loaded) {
        std::cerr << "lipstick: the start scene could not be loaded (see the log above)\n";
        return 1;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    int windowExit = 0;
    if (window) windowExit = window->Run(engine, options, g_interrupted);
    const auto frameTime = std::chrono::duration<double>(engine.clock().fixedStepDelta());
    auto next = std::chrono::steady_clock::now();
    for (int64_t f = 0; options.headless && (options.frames < 0 || f < options.frames) && !g_interrupted && !Application::quitRequested(); ++f) {
        engine.Step();
        if (options.frames < 0) {
            // Open-ended headless runs keep real-time pace instead of spinning.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
            std::this_thread::sleep_until(next);
        }
    }

    if (!options.dumpPath.empty()) {
        std::vector<LogLine> lines(captured.begin(), captured.end());
        if (!WriteFile(options.dumpPath, DumpState(engine, lines).dump(2) + "\n")) {
            std::cerr << "lipstick: cannot write the dump to " << options.dumpPath << "\n";
            return 1;
        }
    }
    return windowExit;
}

}  // namespace lip
