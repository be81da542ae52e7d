#include "platform/core/Engine.h"

#include <algorithm>
#include <chrono>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneLibrary.h"

#ifndef LIPSTICK_ASSET_DIR
#define LIPSTICK_ASSET_DIR "assets"
#endif

namespace lip {

Engine* Engine::current_ = nullptr;

namespace {
double RealNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Engine::Engine(EngineOptions options)
    : assetDir_(options.assetDir.empty() ? std::filesystem::path(LIPSTICK_ASSET_DIR) : options.assetDir),
      routines_(clock_),
      invokes_(clock_),
      input_(std::make_unique<InputState>()) {
    if (current_) Log::Warning("a second engine was created; static facades now talk to the newest one");
    current_ = this;
    Time::clock_ = &clock_;
    clock_.SetFixedStep(options.fixedStep, options.fixedDelta);
    Assets::SetRoot(assetDir_);
    world_ = std::make_unique<World>(routines_, invokes_);
    scenes_ = std::make_unique<SceneLibrary>(*world_, assetDir_);
    Input::Use(input_.get());
}

Engine::~Engine() {
    // The world goes first: its OnDestroy callbacks may still read time, input or settings.
    world_->Shutdown();
    scenes_.reset();
    world_.reset();
    Assets::Clear();
    if (current_ == this) Input::Use(nullptr);
    if (store_ && Prefs::Current() == store_) Prefs::Use(nullptr);
    if (current_ == this) {
        current_ = nullptr;
        Time::clock_ = nullptr;
    }
}

void Engine::UseSettingsStore(SettingsStore* store) {
    store_ = store;
    Prefs::Use(store);
}

void Engine::AddSystem(EngineSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

void Engine::Step() {
    double now = RealNow();
    double elapsed = lastReal_ < 0 ? 0.0 : now - lastReal_;
    lastReal_ = now;
    Step(elapsed);
}

void Engine::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

// One frame; reads like the list at the top of Engine.h.
void Engine::Step(double realElapsed) {
    clock_.Advance(realElapsed);
    const float dt = clock_.deltaTime();

    if (beforeInput) beforeInput(clock_.frameCount());
    input_->BeginFrame(clock_.unscaledDeltaTime());
    for (auto* s : std::vector(systems_)) s->OnInput();

    for (auto* s : std::vector(systems_)) s->OnPhysics(dt);

    world_->RunStart();
    world_->RunUpdate();

    invokes_.Tick();
    routines_.Tick(RoutineScheduler::Phase::Frame);

    world_->RunLateUpdate();
    for (auto* s : std::vector(systems_)) s->OnAnimate();

    for (auto* s : std::vector(systems_)) s->OnRender();
    world_->RunGui();
    for (auto* s : std::vector(systems_)) s->OnGui();

    routines_.Tick(RoutineScheduler::Phase::EndOfFrame);
    for (auto* s : std::vector(systems_)) s->OnEndOfFrame();

    world_->FlushDestroyQueue();

    LoadPendingScene();
}

void Engine::RequestSceneLoad(std::string name) {
    pendingScene_ = std::move(name);
    pendingSceneFile_.clear();
}

void Engine::RequestSceneLoadFile(std::filesystem::path file) {
    pendingSceneFile_ = std::move(file);
    pendingScene_.clear();
}

void Engine::LoadPendingScene() {
    if (!HasPendingSceneLoad()) return;
    std::string name = std::move(pendingScene_);
    std::filesystem::path file = std::move(pendingSceneFile_);
    pendingScene_.clear();
    pendingSceneFile_.clear();
    if (!name.empty()) LoadSceneNow(name);
    else LoadSceneFileNow(file);
}

bool Engine::LoadSceneNow(const std::string& name) {
    auto path = scenes_->PathOf(name);
    if (!path) {
        Log::Error("scene \"" + name + "\" is not in the scene list nor in " + (assetDir_ / "scenes").string());
        return false;
    }
    return LoadSceneFileNow(*path);
}

bool Engine::LoadSceneFileNow(const std::filesystem::path& file) {
    // Parse first: a broken file leaves the running scene in place.
    auto parsed = scenes_->Parse(file);
    if (!parsed) return false;
    for (auto* s : std::vector(systems_)) s->OnSceneUnloading();
    return scenes_->Build(*parsed);
}

void Engine::SetApplicationPaused(bool paused) { world_->BroadcastApplicationPause(paused); }
void Engine::SetApplicationFocused(bool focused) { world_->BroadcastApplicationFocus(focused); }

// ---- facades ----

void SceneManager::LoadScene(const std::string& name) {
    if (Engine::Current()) Engine::Current()->RequestSceneLoad(name);
}

void SceneManager::LoadScene(int buildIndex) {
    Engine* e = Engine::Current();
    if (!e) return;
    auto name = e->scenes().NameAt(buildIndex);
    if (!name) {
        Log::Error("no scene at build index " + std::to_string(buildIndex));
        return;
    }
    e->RequestSceneLoad(*name);
}

Scene* SceneManager::GetActiveScene() { return Engine::Current() ? &Engine::Current()->world().activeScene() : nullptr; }

void Destroy(Object* obj) {
    if (Engine::Current()) Engine::Current()->world().Destroy(obj);
}
void KeepAcrossScenes(GameObject* obj) {
    if (Engine::Current()) Engine::Current()->world().KeepAcrossScenes(obj);
}
GameObject* Instantiate(const GameObject* original, Transform* parent) {
    return Engine::Current() ? Engine::Current()->world().Instantiate(original, parent) : nullptr;
}
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
    return Engine::Current() ? Engine::Current()->world().Instantiate(original, position, rotation, parent) : nullptr;
}

}  // namespace lip
