#pragma once
// The game's command-line flags. Parsing never exits; the caller prints the message and picks the exit code.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lip {

struct RunOptions {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool checkScenes = false;  // with --scene-file, checks that file and the templates it uses
    std::string describe;      // --describe [markdown|json]: the component catalogue; empty when not asked
    std::string scene;        // --scene NAME
    std::string sceneFile;    // --scene-file PATH
    int64_t frames = -1;      // --frames N; -1 runs until quit
    std::string inputFile;    // --input FILE
    std::string userDir;      // --user-dir DIR
    std::optional<uint32_t> seed;
    std::string dumpPath;     // --dump PATH
    // Window flags; the window layer reads them.
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    bool noSound = false;        // --nosound: the silent mixer even in a window
    std::string screenshotPath;  // --screenshot PATH: a PNG of the last frame (--frames N), then exit
    int safeAreaInset = 0;       // --safe-area N: pixels a simulated notch takes off the top
    int msaa = -1;               // --msaa N: samples per pixel; -1 the window's default, 0 or 1 none
    // Services.
    std::string adSettings;   // --ads fill=F,latency=S: the simulated ad network's fill rate and load latency
    std::string settingsUrl;  // --settings-url URL: the game-settings service's base address
    bool autoplay = false;    // --autoplay: the game plays itself (the app wires the autopilot in)
    // Session recordings (docs/record-replay.md).
    std::string recordPath;  // --record FILE
    std::string replayPath;  // --replay FILE
    std::filesystem::path assetDir;  // --assets DIR; empty: beside the program or installed (core/AssetFolder.h)
};

struct ParseResult {
    bool ok = true;
    std::string error;
    RunOptions options;
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace lip
