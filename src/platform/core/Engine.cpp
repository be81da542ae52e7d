/*
 * Builds an engine around one world, fills its service slots from the registered factories and
 * drives them through each frame. Step calls the world, the schedulers and EachSystem in a fixed
 * order, and EachSystem gives each phase first to the owned services, then to the added systems.
 * Scene requests made during a frame are only recorded, and Step carries them out as its last act.
 * The static facades at the end forward to the engine in current_ and do nothing, or return null,
 * when there is none.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <chrono>

#include "platform/core/AssetFolder.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"

namespace lip {

Engine* Engine::current_ = nullptr;

namespace {
// Seconds on a monotonic clock, so a change of the system time cannot make a frame's elapsed time
// negative. The starting point is arbitrary: only differences between two readings mean anything.
double RealNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// ---- services ----

EngineSystem::~EngineSystem() {
    // The engine clears engine_ on its services before it deletes them, so this call back into the
    // engine happens only for systems that were added.
    if (engine_) engine_->RemoveSystem(this);
}

namespace {
ServiceFactory& FactorySlot(ServiceSlot slot) {
    // A local static is ready however early it is first used; ProvideService objects in other
    // source files may call in before main, in no fixed order between files.
    static ServiceFactory factories[kServiceSlotCount] = {};
    return factories[static_cast<size_t>(slot)];
}
}  // namespace

// A second call for a slot replaces the first. Engines already built keep their services, since
// factories are read only in the constructor.
void ServiceCatalogue::Provide(ServiceSlot slot, ServiceFactory factory) { FactorySlot(slot) = factory; }
ServiceFactory ServiceCatalogue::FactoryFor(ServiceSlot slot) { return FactorySlot(slot); }

const char* ToString(ServiceSlot slot) {
    static constexpr const char* names[] = {"Input",   "Assets", "Scenes",  "Audio",  "Network",
                                            "Ads",     "UiEvents", "Physics", "Tweens", "Animators"};
    // Catches a slot added without a name; the order of the names must still be kept in step with
    // the enum by hand.
    static_assert(std::size(names) == kServiceSlotCount);
    return slot < ServiceSlot::Count ? names[static_cast<size_t>(slot)] : "?";
}

// ---- engine ----

Engine::Engine(EngineOptions options)
    : assetDir_(options.assetDir.empty() ? DefaultAssetFolder() : options.assetDir),
      routines_(clock_),
      invokes_(clock_) {
    if (current_) Log::Warning("a second engine was created; static facades now talk to the newest one");
    // The facades are connected before any factory runs, so a service may already use them, and
    // the world, while it is being constructed.
    current_ = this;
    Time::clock_ = &clock_;
    clock_.SetFixedStep(options.fixedStep, options.fixedDelta);
    world_ = std::make_unique<World>(routines_, invokes_);
    for (size_t i = 0; i < kServiceSlotCount; ++i) {
        ServiceFactory factory = ServiceCatalogue::FactoryFor(static_cast<ServiceSlot>(i));
        if (!factory) continue;
        services_[i] = factory(*this);
        // Set only after the factory returns, so engine() is still null inside a service's
        // constructor; there it must use the Engine reference it was given.
        services_[i].system->engine_ = this;
    }
}

Engine::~Engine() {
    // The world goes first: its OnDestroy callbacks may still read time, input or settings, tween or play sounds.
    world_->Shutdown();
    // Testing before decrementing lets an unsigned index run from 9 down to 0 without wrapping.
    // Going backwards means a service's destructor can still reach those in lower slots.
    for (size_t i = kServiceSlotCount; i-- > 0;) {
        if (!services_[i].system) continue;
        services_[i].system->engine_ = nullptr;
        services_[i].object = nullptr;
        services_[i].system.reset();
    }
    // These are not owned, so they are only detached; otherwise their destructors would later call
    // RemoveSystem on a dead engine.
    for (EngineSystem* s : systems_) s->engine_ = nullptr;
    systems_.clear();
    world_.reset();
    // Another engine may have installed its own store since, and that one must stay in use.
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
    if (!system || system->engine_ == this) return;
    for (const ServiceInstance& s : services_)
        if (s.system.get() == system) return;
    // A system belongs to one engine at a time, so adding it here first takes it out of the
    // other's list.
    if (system->engine_) system->engine_->RemoveSystem(system);
    system->engine_ = this;
    systems_.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system) {
    // Only added systems are searched, so a service cannot be removed this way. Clearing engine_
    // is also what makes a pass already under way skip the system.
    auto it = std::find(systems_.begin(), systems_.end(), system);
    if (it == systems_.end()) return;
    systems_.erase(it);
    system->engine_ = nullptr;
}

// Services in slot order, then the added systems. A system removed during the pass is skipped.
template <class Fn>
void Engine::EachSystem(Fn fn) {
    for (ServiceInstance& s : services_)
        if (s.system) fn(s.system.get());
    if (systems_.empty()) return;
    // The frame's passes reuse one snapshot, so they allocate nothing; a pass run from inside another (a scene
    // loaded during a phase) takes a copy of its own.
    std::vector<EngineSystem*> local;
    std::vector<EngineSystem*>& snapshot = passDepth_ == 0 ? systemSnapshot_ : local;
    snapshot.assign(systems_.begin(), systems_.end());
    // The depth counts only this loop. A pass started from the service loop above may use the
    // shared snapshot, because the outer pass has not filled it yet; one started from here must
    // not, as the outer loop is still reading it.
    ++passDepth_;
    for (EngineSystem* s : snapshot)
        if (s->engine_ == this) fn(s);
    --passDepth_;
}

void Engine::Step() {
    double now = RealNow();
    // lastReal_ starts at -1, so the first frame gets 0 elapsed instead of the clock's whole
    // reading. Later, 12.000 followed by 12.016 gives 0.016.
    double elapsed = lastReal_ < 0 ? 0.0 : now - lastReal_;
    lastReal_ = now;
    Step(elapsed);
}

void Engine::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

// One frame; reads like the list at the top of Engine.h.
void Engine::Step(double realElapsed) {
    // The clock moves first so that every phase, and beforeInput, sees the same frame number and
    // delta.
    clock_.Advance(realElapsed);
    const float dt = clock_.deltaTime();

    if (beforeInput) beforeInput(clock_.frameCount());
    EachSystem([](EngineSystem* s) { s->OnInput(); });

    EachSystem([dt](EngineSystem* s) { s->OnPhysics(dt); });

    world_->RunStart();
    world_->RunUpdate();

    invokes_.Tick();
    routines_.Tick(RoutineScheduler::Phase::Frame);

    world_->RunLateUpdate();
    EachSystem([](EngineSystem* s) { s->OnAnimate(); });

    EachSystem([](EngineSystem* s) { s->OnRender(); });
    world_->RunGui();
    EachSystem([](EngineSystem* s) { s->OnGui(); });

    routines_.Tick(RoutineScheduler::Phase::EndOfFrame);
    EachSystem([](EngineSystem* s) { s->OnEndOfFrame(); });

    // Flushed before a pending load, so objects queued for destruction this frame are dealt with
    // while their own scene is still the running one.
    world_->FlushDestroyQueue();

    LoadPendingScene();
}

// At most one request is pending, by name or by file, and the latest wins. An empty name leaves
// nothing pending.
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
    // Taken out and cleared before loading, so a request made while the scene loads is kept for
    // the next frame instead of being wiped. The clear is needed because a moved-from value is
    // unspecified.
    std::string name = std::move(pendingScene_);
    std::filesystem::path file = std::move(pendingSceneFile_);
    pendingScene_.clear();
    pendingSceneFile_.clear();
    if (!name.empty()) LoadSceneNow(name);
    else LoadSceneFileNow(file);
}

// Leaves any pending request in place, so that one still replaces this scene at the end of the
// next frame.
bool Engine::LoadSceneNow(const std::string& name) {
    if (!sceneLoader_) {
        Log::Error("scene \"" + name + "\" cannot load: this build has no scene loader");
        return false;
    }
    return sceneLoader_->LoadByName(name, [this] { EachSystem([](EngineSystem* s) { s->OnSceneUnloading(); }); });
}

bool Engine::LoadSceneFileNow(const std::filesystem::path& file) {
    if (!sceneLoader_) {
        Log::Error("scene file " + file.string() + " cannot load: this build has no scene loader");
        return false;
    }
    return sceneLoader_->LoadFile(file, [this] { EachSystem([](EngineSystem* s) { s->OnSceneUnloading(); }); });
}

void Engine::SetApplicationPaused(bool paused) {
    // The first argument tells the two kinds apart: false for a pause change, true for a focus
    // change.
    if (onApplicationState) onApplicationState(false, paused);
    world_->BroadcastApplicationPause(paused);
}
void Engine::SetApplicationFocused(bool focused) {
    if (onApplicationState) onApplicationState(true, focused);
    world_->BroadcastApplicationFocus(focused);
}

// ---- facades ----

void SceneManager::LoadScene(const std::string& name) {
    if (Engine::Current()) Engine::Current()->RequestSceneLoad(name);
}

void SceneManager::LoadScene(int buildIndex) {
    Engine* e = Engine::Current();
    if (!e) return;
    // The index is resolved now, though the load waits for the end of the frame. A missing loader
    // and an unknown index both end in the same error.
    auto name = e->sceneLoader() ? e->sceneLoader()->NameAt(buildIndex) : std::nullopt;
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
