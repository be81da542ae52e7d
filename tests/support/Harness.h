#pragma once
// A small test bench around one engine: build objects in code or load a scene, step frames at a fixed 1/60 s,
// script the pointer, and read the captured log.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneLibrary.h"

namespace lip::test {

class Harness {
public:
    explicit Harness(EngineOptions options = {}) : engine_(options), store_(SettingsStore::InMemory()) {
        engine_.UseSettingsStore(store_.get());
        // Lines are captured for the test to read; echo them only when asked (LIPSTICK_TEST_LOG=1).
        echo_ = Log::EchoToStderr();
        Log::SetEchoToStderr(std::getenv("LIPSTICK_TEST_LOG") != nullptr);
    }
    ~Harness() {
        Log::SetEchoToStderr(echo_);
        std::error_code ec;
        if (!tempDir_.empty()) std::filesystem::remove_all(tempDir_, ec);
    }

    Engine& engine() { return engine_; }
    World& world() { return engine_.world(); }
    SettingsStore& store() { return *store_; }
    LogCapture& log() { return log_; }
    InputState& input() { return engine_.input(); }

    GameObject* Create(const std::string& name, GameObject* parent = nullptr) {
        return world().CreateObject(name, parent ? parent->transform() : nullptr);
    }
    void Step(int frames = 1) { engine_.StepFrames(frames); }
    // Steps until the game clock has advanced by at least the given seconds.
    void StepSeconds(double seconds) {
        double until = engine_.clock().time() + seconds;
        for (int guard = 0; engine_.clock().time() + 1e-9 < until && guard < 1000000; ++guard) Step();
    }
    bool LoadSceneFile(const std::filesystem::path& file) { return engine_.LoadSceneFileNow(file); }
    // Writes the text to a temporary file and loads it.
    bool LoadSceneText(const std::string& json, const std::string& fileName = "scene.json") {
        return LoadSceneFile(WriteTemp(fileName, json));
    }
    std::filesystem::path WriteTemp(const std::string& fileName, const std::string& text) {
        if (tempDir_.empty()) {
            tempDir_ = std::filesystem::temp_directory_path() / ("lipstick-test-" + std::to_string(::getpid()) + "-" +
                                                                 std::to_string(reinterpret_cast<uintptr_t>(this)));
            std::filesystem::create_directories(tempDir_);
        }
        auto p = tempDir_ / fileName;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
        return p;
    }

private:
    LogCapture log_;
    Engine engine_;
    std::unique_ptr<SettingsStore> store_;
    std::filesystem::path tempDir_;
    bool echo_ = true;
};

}  // namespace lip::test
