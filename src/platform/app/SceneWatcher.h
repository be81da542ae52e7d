#pragma once
// Live reload for level authoring: watches the running scene's file and the template files it builds, by their
// modification times, and reloads the scene between frames when one changes (or on Reload, F5 in the window).
// The camera keeps its pose across the reload; progress, and so the current level, lives in the settings store
// and is untouched. A file that does not load leaves the running scene in place, with the reason in error().
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace lip {

class Engine;

class SceneWatcher {
public:
    using Clock = std::chrono::steady_clock;
    // Twice a second: quick enough to follow a save, cheap enough for a 600 KB scene's handful of files.
    static constexpr std::chrono::milliseconds kPollEvery{500};

    explicit SceneWatcher(Engine& engine) : engine_(engine) {}

    // Call between frames. Looks at the files at most every kPollEvery and reloads when one has changed; true when
    // it reloaded. A scene change by the game starts watching the new scene's files instead.
    bool Poll(Clock::time_point now = Clock::now());
    // Reloads the running scene from its file now; false, with error() set, when the file did not load.
    bool Reload();

    // Why the last reload failed, or what it logged while loading; empty after a clean one.
    const std::string& error() const { return error_; }
    bool errorIsFatal() const { return fatal_; }
    const std::vector<std::filesystem::path>& watched() const { return watchedOrder_; }

private:
    void Watch(const std::filesystem::path& scene);
    void AddTemplates(const std::filesystem::path& file, int depth);
    bool Changed();

    Engine& engine_;
    std::string scenePath_;
    std::map<std::filesystem::path, std::filesystem::file_time_type> stamps_;
    std::vector<std::filesystem::path> watchedOrder_;
    Clock::time_point nextPoll_{};
    std::string error_;
    bool fatal_ = false;
};

}  // namespace lip
