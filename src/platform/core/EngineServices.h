#pragma once
// The services an engine owns. Every engine creates one of each, in the order of ServiceSlot, right after its world;
// it destroys them in the reverse order after the world has shut down (so OnDestroy callbacks can still tween, play
// sounds or read input). Within a frame phase the services run in slot order, before any system added with
// Engine::AddSystem (the window's renderer and GUI pass, test probes).
//
//   slot        type (folder)                    frame phase             what it holds
//   Input       InputState (input)               1 input, first          pointer, keys and axes of this frame
//   Assets      asset cache (assets)             -                       the asset root; loaded meshes, materials...
//   Scenes      SceneLibrary (scene)             9 scene load            the scene list, templates, scene loads
//   Audio       audio output (audio)             -                       the mixer: silent, or the sound device's
//   Network     WebRequestPump (net)             1 input                 libcurl transfers, polled once a frame
//   Ads         SimulatedAdNetwork (ads)         1 input, 6 GUI          the built-in ad network and its overlay
//   UiEvents    UiEventSystem (ui)               1 input, after the ads  the pointer routed to widgets
//   Physics     PhysicsSystem (physics)          2 physics               the collision world, while colliders exist
//   Tweens      TweenManager (motion)            5 animate               tweens
//   Animators   AnimatorSystem (motion)          5 animate, after tweens animators
//
// Core cannot name those types, so each folder provides its service's factory once at start-up (ProvideService
// below, in the service's own source file); a slot whose folder is left out of the build stays empty.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace lip {

class Engine;

// The phases a system can take part in; see Engine.h for the frame order.
class EngineSystem {
public:
    EngineSystem() = default;
    EngineSystem(const EngineSystem&) = delete;
    EngineSystem& operator=(const EngineSystem&) = delete;
    // A system added to an engine leaves it when destroyed first; an engine destroyed first lets go of it.
    virtual ~EngineSystem();

    virtual void OnInput() {}
    virtual void OnPhysics(float /*deltaTime*/) {}
    virtual void OnAnimate() {}
    virtual void OnRender() {}
    virtual void OnGui() {}
    virtual void OnEndOfFrame() {}
    virtual void OnSceneUnloading() {}

    // The engine this system runs in, while it runs in one.
    Engine* engine() const { return engine_; }

private:
    friend class Engine;
    Engine* engine_ = nullptr;
};

enum class ServiceSlot : uint8_t {
    Input,
    Assets,
    Scenes,
    Audio,
    Network,
    Ads,
    UiEvents,
    Physics,
    Tweens,
    Animators,
    Count
};
constexpr size_t kServiceSlotCount = static_cast<size_t>(ServiceSlot::Count);
const char* ToString(ServiceSlot slot);

// One created service: the system the engine runs and owns, and the typed object callers ask for (often the same
// object; a service may also wrap a plain object, as the input service wraps InputState).
struct ServiceInstance {
    std::unique_ptr<EngineSystem> system;
    void* object = nullptr;
};
using ServiceFactory = ServiceInstance (*)(Engine&);

// Which factory fills each slot; filled at start-up by ProvideService.
class ServiceCatalogue {
public:
    static void Provide(ServiceSlot slot, ServiceFactory factory);
    static ServiceFactory FactoryFor(ServiceSlot slot);
};

// Declared once per service, at namespace scope in its source file:
//     const ProvideService<TweenManager> kTweenService{ServiceSlot::Tweens};
// T is constructed from the engine that owns it. The typed object is the T itself unless T names another with
// `Object()`.
template <class T>
struct ProvideService {
    explicit ProvideService(ServiceSlot slot) {
        ServiceCatalogue::Provide(slot, [](Engine& engine) {
            auto service = std::make_unique<T>(engine);
            void* object;
            if constexpr (requires { service->Object(); }) object = service->Object();
            else object = service.get();
            return ServiceInstance{std::move(service), object};
        });
    }
};

}  // namespace lip
