#include "platform/app/AppRunner.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <random>
#include <stdlib.h>
#include <variant>
#include <thread>

#include "BuildSettings.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/app/Application.h"
#include "platform/app/SessionRecording.h"
#include "platform/app/DesktopPanels.h"
#include "platform/app/DesktopUrlOpener.h"
#include "platform/app/WindowSession.h"
#include "platform/audio/SilentMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/SettingsStore.h"
#include "platform/input/InputScript.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/scene/ComponentCatalogue.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/scene/StateDump.h"
#include "platform/ui/Inspector.h"

namespace lip {

namespace {
volatile std::sig_atomic_t g_interrupted = 0;
void OnSignal(int) { g_interrupted = 1; }

constexpr size_t kMaxDumpLogLines = 20000;
// Without --seed a window run draws the same numbers every time, so frame N of two runs is the same picture.
constexpr uint32_t kDefaultWindowSeed = 1;

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    return static_cast<bool>(out);
}
// Before the window starts, so the panels draw ahead of the GUI pass that closes the frame.
void InstallDesktopPanels(Engine& engine, std::optional<DesktopShareSheet>& share,
                          std::optional<DesktopStoreReview>& review) {
    engine.AddSystem(&share.emplace());
    engine.AddSystem(&review.emplace());
    ShareSheet::SetCurrent(&*share);
    StoreReview::SetCurrent(&*review);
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
    // Errors logged while an authored start file loads: the game plays on with defaults, but a headless run of it
    // (a designer's check or CI) must not report success.
    bool countingLoadErrors = false;
    int startFileErrors = 0;
    int sink = Log::AddSink([&](const LogLine& l) {
        if (countingLoadErrors && l.level == LogLevel::Error) ++startFileErrors;
        captured.push_back(l);
        if (captured.size() > kMaxDumpLogLines) captured.pop_front();
        if (logFile) logFile << LogLevelName(l.level) << ": " << l.text << "\n" << std::flush;
    });
    struct SinkGuard {
        int id;
        ~SinkGuard() { Log::RemoveSink(id); }
    } guard{sink};

    EngineOptions engineOptions;
    engineOptions.assetDir = options.assetDir;
    if (!options.assetDir.empty()) Application::SetDataPath(options.assetDir.string());
    if (!options.describe.empty()) {
        Engine engine(engineOptions);
        std::cout << DescribeComponents(engine.world(),
                                        options.describe == "json" ? CatalogueFormat::Json : CatalogueFormat::Markdown);
        return 0;
    }
    if (options.checkScenes && !options.sceneFile.empty()) {
        // An authored file on its own: what it says, the templates it builds, and what its level needs to play.
        Engine engine(engineOptions);
        auto errors = engine.scenes().Check(options.sceneFile, false);
        for (auto& e : errors) std::cerr << e << "\n";
        std::cerr << (errors.empty() ? options.sceneFile + " is valid\n"
                                     : std::to_string(errors.size()) + " error(s) found in " + options.sceneFile + "\n");
        return errors.empty() ? 0 : 1;
    }
    if (options.checkScenes) {
        Engine engine(engineOptions);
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

    // A replay plays into a fresh folder of its own, seeded with the progress the recording started from.
    std::optional<SessionReplay> replay;
    std::filesystem::path replayDir;
    if (!options.replayPath.empty()) {
        std::string error;
        auto recording = ReadRecording(options.replayPath, &error);
        if (!recording) {
            std::cerr << "lipstick: " << error << "\n";
            return 2;
        }
        const RecordingHeader& h = recording->header;
        if (h.product != build::kProductName || h.version != build::kAppVersion) {
            std::cerr << "lipstick: " << options.replayPath << " was recorded by " << h.product << " " << h.version
                      << "; this is " << build::kProductName << " " << build::kAppVersion
                      << ", which cannot replay it\n";
            return 2;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "lipstick-replay-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::cerr << "lipstick: cannot make a folder for the replay in " << std::filesystem::temp_directory_path()
                      << "\n";
            return 2;
        }
        replayDir = pattern;
        replay.emplace(std::move(*recording));
    }
    struct FolderGuard {
        std::filesystem::path dir;
        ~FolderGuard() {
            std::error_code ignored;
            if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
        }
    } replayFolder{replayDir};

    std::filesystem::path userDir = replay ? replayDir
                                    : options.userDir.empty()
                                        ? std::filesystem::path(Application::defaultPersistentDataPath())
                                        : std::filesystem::path(options.userDir);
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
    if (replay && store)
        for (const auto& e : replay->recording().header.progress)
            std::visit(
                [&](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, int>) store->SetInt(e.key, v);
                    else if constexpr (std::is_same_v<V, float>) store->SetFloat(e.key, v);
                    else store->SetString(e.key, v);
                },
                e.value);
    Engine engine(engineOptions);
    engine.UseSettingsStore(store.get());
    // Nobody reads the silent mixer's record of what played in a real run, which may last for hours.
    if (auto* silent = dynamic_cast<SilentMixer*>(&AudioMixer::Current())) silent->SetRecording(false);
    const std::string settingsUrl = replay ? replay->recording().header.settingsUrl : options.settingsUrl;
    if (!settingsUrl.empty()) ServiceAddresses::SetSettingsBase(settingsUrl);
    // The engine's own ad network. Headless or on autoplay nobody clicks: ads close when their countdown ends.
    if (auto* ads = engine.service<SimulatedAdNetwork>()) {
        AdNetworkSettings settings = ads->settings();
        if (!options.adSettings.empty()) SimulatedAdNetwork::ParseSettings(options.adSettings, settings, nullptr);
        settings.autoClose = options.headless || options.autoplay;  // nobody there to press Close
        ads->Configure(settings);
    }
    // The window comes first so the screen size is right when the start scene lays out its UI.
    std::optional<WindowSession> window;
    if (options.headless) {
        // No window to report them: the screen is what the flags say, notch included.
        Screen::SetSize(options.width, options.height);
        const int inset = std::min(options.safeAreaInset, options.height - 1);
        if (inset > 0)
            Screen::SetSafeArea(Rect(0, 0, static_cast<float>(options.width), static_cast<float>(options.height - inset)));
    }
    // A player at a window gets links in the browser; headless runs and replays keep the recording opener.
    std::optional<DesktopUrlOpener> browser;
    struct OpenerGuard {
        bool set = false;
        ~OpenerGuard() {
            if (set) Application::SetUrlOpener(nullptr);
        }
    } openerGuard;
    // A replay gets none: the focus changes a panel made are in the recording, and nobody can press its buttons.
    std::optional<DesktopShareSheet> sharePanel;
    std::optional<DesktopStoreReview> reviewPanel;
    struct PanelGuard {
        bool set = false;
        ~PanelGuard() {
            if (!set) return;
            ShareSheet::SetCurrent(nullptr);
            StoreReview::SetCurrent(nullptr);
        }
    } panelGuard;
    if (!options.headless) {
        RunOptions windowOptions = options;
        if (replay) {
            windowOptions.width = replay->recording().header.screenWidth;
            windowOptions.height = replay->recording().header.screenHeight;
        }
        if (!replay) {
            browser.emplace();
            Application::SetUrlOpener(&*browser);
            openerGuard.set = true;
            // Nobody is there to answer a panel on autoplay.
            if (!options.autoplay) {
                InstallDesktopPanels(engine, sharePanel, reviewPanel);
                panelGuard.set = true;
            }
        }
        window.emplace();
        if (sharePanel) window->window().panelOpen = [&] { return sharePanel->open() || reviewPanel->open(); };
        if (!window->Start(engine, windowOptions)) {
            std::cerr << "lipstick: " << window->error() << "; run with --headless where there is no display\n";
            return 2;
        }
        window->window().replaying = replay.has_value();
    }
    // A recording always has a seed, so its replay draws the same numbers.
    std::optional<uint32_t> seed = options.seed;
    if (replay) seed = replay->recording().header.seed;
    else if (!seed && window) seed = kDefaultWindowSeed;
    else if (!seed && !options.recordPath.empty()) seed = std::random_device{}();
    if (seed) Random::InitState(*seed);
    Log::Debug("random seed " + std::to_string(Random::seed()));
    if (script)
        engine.beforeInput = [&](int64_t frame) {
            script->Apply(frame, engine.input(), [&](bool focused) {
                Application::SetFocused(focused);
                engine.SetApplicationFocused(focused);
            });
        };
    if (onEngineReady) onEngineReady(engine);

    if (replay) replay->Prepare(engine);
    // With --record the session goes to its file; a window where the inspector is on keeps it in memory instead,
    // so that "Save recording" can write it when something goes wrong.
    std::optional<SessionRecorder> recorder;
    const bool inMemory = options.recordPath.empty() && window && !replay && Inspector::Allowed();
    if (!options.recordPath.empty() || inMemory) {
        if (!seed) Random::InitState(*(seed = std::random_device{}()));
        RecordingHeader h;
        h.product = build::kProductName;
        h.version = build::kAppVersion;
        h.seed = *seed;
        h.scene = options.scene;
        h.sceneFile = options.sceneFile;
        h.settingsUrl = options.settingsUrl;
        h.fixedDelta = engine.clock().fixedStepDelta();
        h.maximumDeltaTime = engine.clock().maximumDeltaTime();
        h.screenWidth = Screen::width();
        h.screenHeight = Screen::height();
        h.safeArea = Screen::safeArea();
        h.dpi = Screen::dpi();
        if (auto* ads = engine.service<SimulatedAdNetwork>()) h.ads = ads->settings();
        h.progress = ProgressOf(store.get());
        std::string error;
        recorder.emplace();
        if (inMemory) {
            recorder->OpenInMemory(h);
        } else if (!recorder->Open(options.recordPath, h, &error)) {
            std::cerr << "lipstick: " << error << "\n";
            return 2;
        }
        recorder->Attach(engine);
        if (window)
            window->inspector().saveRecording = [&recorder, &engine, userDir]() -> std::string {
                const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count();
                auto file = userDir / "recordings" / ("session-" + std::to_string(stamp) + ".rec");
                std::string why;
                if (!recorder->SaveTo(file, engine, &why)) return why;
                Log::Info("recording of " + std::to_string(engine.clock().frameCount()) + " frames saved to " +
                          file.string());
                return "saved to " + file.string();
            };
    }
    std::string startScene = replay ? replay->recording().header.scene : options.scene;
    std::string startFile = replay ? replay->recording().header.sceneFile : options.sceneFile;

    bool loaded = false;
    if (!startFile.empty()) {
        countingLoadErrors = true;
        loaded = engine.LoadSceneFileNow(startFile);
        countingLoadErrors = false;
    }
    else if (!startScene.empty()) loaded = engine.LoadSceneNow(startScene);
    else if (auto first = engine.scenes().NameAt(0)) loaded = engine.LoadSceneNow(*first);
    else {
        // An empty scene is no game: say why there is no start scene instead of starting one.
        const auto& why = engine.scenes().sceneListErrors();
        std::cerr << "lipstick: no start scene: " << (why.empty() ? std::string("the scene list is empty") : why.front())
                  << " (or give --scene NAME or --scene-file PATH)\n";
        return 1;
    }
    if (!loaded) {
        std::cerr << "lipstick: the start scene could not be loaded (see the log above)\n";
        return 1;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // One frame: a replay's recorded one, or the engine's own; a recording keeps it.
    auto stepOnce = [&]() -> bool {
        if (replay) {
            if (!replay->StepFrame(engine)) return false;
        } else {
            engine.Step();
        }
        if (recorder) recorder->AfterFrame(engine);
        return true;
    };
    int windowExit = 0;
    if (window) windowExit = window->Run(engine, options, g_interrupted, stepOnce);
    const auto frameTime = std::chrono::duration<double>(engine.clock().fixedStepDelta());
    auto next = std::chrono::steady_clock::now();
    for (int64_t f = 0; options.headless && (options.frames < 0 || f < options.frames) && !g_interrupted && !Application::quitRequested(); ++f) {
        if (!stepOnce()) break;
        if (options.frames < 0 && !replay) {
            // Open-ended headless runs keep real-time pace instead of spinning.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
            std::this_thread::sleep_until(next);
        }
    }

    if (recorder) recorder->Finish(engine);
    int replayExit = replay ? replay->Finish(engine) : 0;

    if (!options.dumpPath.empty()) {
        std::vector<LogLine> lines(captured.begin(), captured.end());
        if (!WriteFile(options.dumpPath, StateDumpText(DumpState(engine, lines)))) {
            std::cerr << "lipstick: cannot write the dump to " << options.dumpPath << "\n";
            return 1;
        }
    }
    if (windowExit) return windowExit;
    if (replayExit) return replayExit;
    if (options.headless && !replay && startFileErrors > 0) {
        std::cerr << "lipstick: " << startFile << " loaded with " << startFileErrors
                  << " error(s) (see the log above); lipstick --check-scenes --scene-file " << startFile
                  << " lists them\n";
        return 1;
    }
    return 0;
}

}  // namespace lip
