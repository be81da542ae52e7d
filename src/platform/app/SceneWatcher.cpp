/*
 * Polls modification times and reloads the active scene when one differs from the stamp kept for
 * it. Watch rebuilds the stamps from the scene file, and AddTemplates follows template names
 * through JSON files recursively; Poll compares the stamps and calls Reload, which ends by calling
 * Watch again. The stamps and the watch list are filled together, so both hold the same files.
 */
#include "platform/app/SceneWatcher.h"

#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace lip {

namespace {
constexpr int kMaxTemplateDepth = 16;

// A file whose time cannot be had gets the minimum time, so deleting it counts as a change and so
// does its return.
std::filesystem::file_time_type Stamp(const std::filesystem::path& p) {
    std::error_code ec;
    auto t = std::filesystem::last_write_time(p, ec);
    return ec ? std::filesystem::file_time_type::min() : t;
}

void TemplateNames(const Json& v, std::vector<std::string>& out) {
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            // A string under "template" is a name; a value of another type there is searched like
            // the rest.
            if (it.key() == "template" && it.value().is_string()) out.push_back(it.value().get<std::string>());
            else TemplateNames(it.value(), out);
        }
    } else if (v.is_array()) {
        for (const auto& e : v) TemplateNames(e, out);
    }
}
}  // namespace

void SceneWatcher::Watch(const std::filesystem::path& scene) {
    stamps_.clear();
    watchedOrder_.clear();
    scenePath_ = scene.string();
    if (scene.empty()) return;
    stamps_[scene] = Stamp(scene);
    watchedOrder_.push_back(scene);
    AddTemplates(scene, 0);
}

// Templates are found the way the loader finds them, so an edit to one the scene builds reloads it too.
void SceneWatcher::AddTemplates(const std::filesystem::path& file, int depth) {
    if (depth > kMaxTemplateDepth) return;
    std::string why;
    auto doc = ReadJsonFile(file, &why);
    if (!doc) return;
    std::vector<std::string> names;
    TemplateNames(*doc, names);
    for (const std::string& name : names) {
        // A name is a bare file name; one with a separator could leave the two asset folders.
        if (name.find_first_of("/\\") != std::string::npos || name.empty() || name == "." || name == "..") continue;
        for (const char* dir : {"templates", "resources"}) {
            auto p = engine_.assetDir() / dir / (name + ".json");
            std::error_code ec;
            if (!std::filesystem::is_regular_file(p, ec)) continue;
            // Only a newly added file is descended into, so templates that name each other do not
            // loop.
            if (stamps_.emplace(p, Stamp(p)).second) {
                watchedOrder_.push_back(p);
                AddTemplates(p, depth + 1);
            }
            // A file in templates hides one of the same name in resources.
            break;
        }
    }
}

bool SceneWatcher::Changed() {
    bool changed = false;
    // No early exit: each stamp is refreshed, so several files saved together cause one reload,
    // not one per poll.
    for (auto& [path, stamp] : stamps_) {
        auto now = Stamp(path);
        if (now != stamp) {
            stamp = now;
            changed = true;
        }
    }
    return changed;
}

bool SceneWatcher::Poll(Clock::time_point now) {
    if (now < nextPoll_) return false;
    nextPoll_ = now + kPollEvery;
    const std::string active = engine_.world().activeScene().path;
    if (active != scenePath_) {
        Watch(active);
        return false;
    }
    if (scenePath_.empty() || !Changed()) return false;
    return Reload();
}

bool SceneWatcher::Reload() {
    // A copy, so the path stays valid for the messages and Watch after the load.
    const std::filesystem::path file = engine_.world().activeScene().path;
    if (file.empty()) {
        error_ = "the running scene has no file to reload";
        fatal_ = true;
        return false;
    }
    std::vector<std::string> logged;
    // The sink refers to locals, so it must be removed before this method returns.
    int sink = Log::AddSink([&](const LogLine& l) {
        if (l.level == LogLevel::Error) logged.push_back(l.text);
    });
    Camera* cam = Camera::main();
    const bool keepPose = cam != nullptr;
    const Vector3 position = keepPose ? cam->transform()->position() : Vector3{};
    const Quaternion rotation = keepPose ? cam->transform()->rotation() : Quaternion{};
    const bool loaded = engine_.LoadSceneFileNow(file);
    Log::RemoveSink(sink);
    if (loaded && keepPose)
        if (Camera* after = Camera::main()) after->transform()->SetPositionAndRotation(position, rotation);
    fatal_ = !loaded;
    error_.clear();
    for (size_t i = 0; i < logged.size() && i < 5; ++i) error_ += (i ? "\n" : "") + logged[i];
    // With 7 errors the text holds the first 5 and "(2 more in the log)".
    if (logged.size() > 5) error_ += "\n(" + std::to_string(logged.size() - 5) + " more in the log)";
    if (!loaded && error_.empty()) error_ = file.string() + " did not load";
    Log::Info(loaded ? "reloaded " + file.string() : "kept the running scene: " + file.string() + " did not load");
    // The reloaded file may use other templates now.
    Watch(file);
    return loaded;
}

}  // namespace lip
