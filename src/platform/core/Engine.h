#pragma once
// The engine: one world, its clock and schedulers, and the frame loop. Step() runs one frame in this order:
//   1. input                       5. LateUpdate, then tweens and animators
//   2. physics and its events      6. render, then the GUI pass
//   3. Start, then Update          7. end-of-frame routines
//   4. delayed calls, routines     8. the destroy queue
//                                  9. a pending scene load
// The engine owns its services (EngineServices.h: input, assets, scenes, audio, web requests, ads, UI events,
// physics, tweens, animators) and runs them in their phases; systems added with AddSystem run after them.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/EngineServices.h"
#include "platform/core/GameClock.h"
#include "platform/core/InvokeScheduler.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"

namespace lip {

class InputState;
class SettingsStore;
class SceneLibrary;

// What the engine asks of its scene service; the scene folder implements it.
class SceneLoader {
public:
    virtual ~SceneLoader() = default;
    // `unloading` runs after the file has parsed and before the running scene is replaced.
    virtual bool LoadByName(const std::string& name, const std::function<void()>& unloading) = 0;
    virtual bool LoadFile(const std::filesystem::path& file, const std::function<void()>& unloading) = 0;
    virtual std::optional<std::string> NameAt(int buildIndex) const = 0;
};

struct EngineOptions {
    bool fixedStep = true;
    float fixedDelta = 1.0f / 60.0f;
    std::filesystem::path assetDir;  // empty: DefaultAssetFolder()
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine that static facades (Time, SceneManager, ...) talk to; null when none exists.
    static Engine* Current() { return current_; }

    World& world() { return *world_; }
    GameClock& clock() { return clock_; }
    RoutineScheduler& routines() { return routines_; }
    InvokeScheduler& invokes() { return invokes_; }
    InputState& input() { return *static_cast<InputState*>(serviceObject(ServiceSlot::Input)); }
    SceneLibrary& scenes() { return *static_cast<SceneLibrary*>(serviceObject(ServiceSlot::Scenes)); }
    const std::filesystem::path& assetDir() const { return assetDir_; }

    // The store must outlive its use; pass null to detach.
    void UseSettingsStore(SettingsStore* store);
    SettingsStore* settingsStore() const { return store_; }

    // The service of type T (which names its kServiceSlot); null when its folder is not in the build.
    template <class T>
    T* service() const {
        return static_cast<T*>(serviceObject(T::kServiceSlot));
    }
    void* serviceObject(ServiceSlot slot) const { return services_[static_cast<size_t>(slot)].object; }
    EngineSystem* serviceSystem(ServiceSlot slot) const { return services_[static_cast<size_t>(slot)].system.get(); }
    // The scene service registers itself here when it is created.
    void UseSceneLoader(SceneLoader* loader) { sceneLoader_ = loader; }
    SceneLoader* sceneLoader() const { return sceneLoader_; }

    // Systems the engine does not own (the window's renderer and GUI pass); they run after the services.
    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);

    // Called before the frame's input phase, e.g. to feed scripted input for frame N.
    std::function<void(int64_t frame)> beforeInput;

    void Step();  // one frame; in fixed-step mode it advances by fixedDelta
    void Step(double realElapsed);
    void StepFrames(int frames);

    // Replaces the current scene at the end of this frame; marked objects survive.
    void RequestSceneLoad(std::string name);
    void RequestSceneLoadFile(std::filesystem::path file);
    // Loads immediately (outside a frame: at start-up and in tests). False when the scene could not be loaded.
    bool LoadSceneNow(const std::string& name);
    bool LoadSceneFileNow(const std::filesystem::path& file);
    bool HasPendingSceneLoad() const { return !pendingScene_.empty() || !pendingSceneFile_.empty(); }

    void SetApplicationPaused(bool paused);
    void SetApplicationFocused(bool focused);
    // Told of every pause and focus change before the components are (session recordings).
    std::function<void(bool focusChange, bool value)> onApplicationState;

private:
    void LoadPendingScene();
    template <class Fn>
    void EachSystem(Fn fn);

    static Engine* current_;
    std::filesystem::path assetDir_;
    GameClock clock_;
    RoutineScheduler routines_;
    InvokeScheduler invokes_;
    std::unique_ptr<World> world_;
    ServiceInstance services_[kServiceSlotCount];
    SceneLoader* sceneLoader_ = nullptr;
    std::vector<EngineSystem*> systems_;
    std::vector<EngineSystem*> systemSnapshot_;
    int passDepth_ = 0;
    SettingsStore* store_ = nullptr;
    std::string pendingScene_;
    std::filesystem::path pendingSceneFile_;
    double lastReal_ = -1;
};

// Static facades over the current engine, for game code. Time reads are inline: game code calls them every Update.
class Time {
public:
    static float deltaTime() { return clock_ ? clock_->deltaTime() : 0.0f; }
    static float unscaledDeltaTime() { return clock_ ? clock_->unscaledDeltaTime() : 0.0f; }
    static double time() { return clock_ ? clock_->time() : 0.0; }
    static double unscaledTime() { return clock_ ? clock_->unscaledTime() : 0.0; }
    static float timeScale() { return clock_ ? clock_->timeScale() : 1.0f; }
    static void SetTimeScale(float s) {
        if (clock_) clock_->SetTimeScale(s);
    }
    static int64_t frameCount() { return clock_ ? clock_->frameCount() : 0; }

private:
    friend class Engine;
    static inline GameClock* clock_ = nullptr;
};

class SceneManager {
public:
    static void LoadScene(const std::string& name);
    static void LoadScene(int buildIndex);
    static Scene* GetActiveScene();
};

// Deferred destruction, copies and scene survival, as free functions for game code.
void Destroy(Object* obj);
void KeepAcrossScenes(GameObject* obj);
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

}  // namespace lip
