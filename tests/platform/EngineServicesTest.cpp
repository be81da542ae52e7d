/*
 * Checks that each engine has its own set of services and that nothing carries over from one
 * engine to the next in the same process. Static lookups such as TweenManager::Current() follow
 * the engine that is alive, so the tests use scopes to end one Harness before building another.
 * They also check systems added from outside, which the engine calls but does not own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/assets/Assets.h"
#include "platform/assets/Material.h"
#include "platform/audio/SilentMixer.h"
#include "platform/core/Engine.h"
#include "platform/motion/AnimatorSystem.h"
#include "platform/motion/TweenManager.h"
#include "platform/net/WebRequest.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/UiEventSystem.h"
#include "support/Harness.h"

namespace lip {
namespace {

using test::Harness;

TEST(EngineServices, EveryEngineOwnsOneOfEachService) {
    Harness h;
    // Walks the slots by number, so a slot without a service fails here under its own name.
    for (size_t i = 0; i < kServiceSlotCount; ++i) {
        auto slot = static_cast<ServiceSlot>(i);
        ASSERT_NE(h.engine().serviceSystem(slot), nullptr) << ToString(slot);
        EXPECT_EQ(h.engine().serviceSystem(slot)->engine(), &h.engine()) << ToString(slot);
    }
    // The game-facing lookups reach the current engine's own services.
    EXPECT_EQ(TweenManager::Current(), h.engine().service<TweenManager>());
    EXPECT_EQ(AnimatorSystem::Current(), h.engine().service<AnimatorSystem>());
    EXPECT_EQ(UiEventSystem::Current(), h.engine().service<UiEventSystem>());
    EXPECT_EQ(&AdNetwork::Agent(), h.engine().service<SimulatedAdNetwork>());
    EXPECT_EQ(&PhysicsSystem::Current(), h.engine().service<PhysicsSystem>());
}

// Each test builds its own engine, often several in one process: nothing of one may reach the next.
TEST(EngineServices, AnEngineMadeAfterAnotherStartsWithFreshServices) {
    // Both are held past the first engine's end. The material has to stay alive for the last
    // check: once freed, its address could be reused and a newly loaded one would look the same.
    std::shared_ptr<Material> firstMaterial;
    std::shared_ptr<WebRequest> request;
    {
        Harness first;
        GameObject* box = first.Create("Box");
        box->AddComponent<BoxCollider>();
        // With a duration of 10 the tween is still live after the one step below.
        TweenManager::Current()->StartValue(box, 0, 1, 10, EaseType::linear, [](float) {});
        AudioMixer::Current().Play(Assets::LoadAudio("click"), 1, true);
        AdNetwork::Agent().LoadInterstitial();
        first.input().PointerDown(10, 10);
        firstMaterial = Assets::LoadMaterial("Cloud");
        // Never polled: the engine goes while the transfer is still queued.
        request = WebRequest::GetPicture("http://127.0.0.1:9/picture.jpg");
        first.Step();

        // These checks show that the first engine really held state; without them the empty
        // results further down would prove nothing.
        ASSERT_NE(PhysicsWorld::Current(), nullptr);
        EXPECT_EQ(TweenManager::Current()->liveCount(), 1u);
        EXPECT_FALSE(static_cast<SilentMixer&>(AudioMixer::Current()).events().empty());
        EXPECT_FALSE(first.engine().service<SimulatedAdNetwork>()->calls().empty());
        EXPECT_TRUE(Input::GetMouseButton(0));
        ASSERT_NE(firstMaterial, nullptr);
    }
    ASSERT_NE(request, nullptr);
    // Ending the engine finishes the queued request with an error, so its holder is not left
    // waiting.
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->error(), "Request aborted");

    Harness next;
    next.Step();
    // No collider was made in this engine, so there is no physics world.
    EXPECT_EQ(PhysicsWorld::Current(), nullptr);
    EXPECT_EQ(TweenManager::Current()->liveCount(), 0u);
    EXPECT_TRUE(static_cast<SilentMixer&>(AudioMixer::Current()).events().empty());
    EXPECT_TRUE(next.engine().service<SimulatedAdNetwork>()->calls().empty());
    EXPECT_FALSE(next.engine().service<SimulatedAdNetwork>()->initialized());
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(WebRequest::activeCount(), 0u);
    auto material = Assets::LoadMaterial("Cloud");
    ASSERT_NE(material, nullptr);
    EXPECT_NE(material, firstMaterial) << "the asset cache went with the first engine";
}

// Records the phases it is called in, and whether the press is visible in the input phase.
struct PhaseProbe final : EngineSystem {
    std::vector<std::string> seen;
    void OnInput() override { seen.push_back(Input::GetMouseButtonDown(0) ? "input: pressed" : "input"); }
    void OnAnimate() override { seen.push_back("animate"); }
};

TEST(EngineServices, AddedSystemsRunAfterTheServicesAndLetGoOfTheirEngine) {
    // Declared before the harness, so it is destroyed after it.
    PhaseProbe outlives;
    {
        Harness h;
        {
            PhaseProbe probe;
            h.engine().AddSystem(&probe);
            h.engine().AddSystem(&probe);  // a second add is ignored
            h.input().PointerDown(10, 10);
            h.Step();
            // The input service began the frame before the probe's turn, so the press is already visible to it.
            EXPECT_EQ(probe.seen, (std::vector<std::string>{"input: pressed", "animate"}));
            EXPECT_EQ(probe.engine(), &h.engine());
        }
        h.Step();  // the probe left as it was destroyed; nothing dangles
        h.engine().AddSystem(&outlives);
        h.Step();
    }
    EXPECT_EQ(outlives.engine(), nullptr) << "the engine let go of the system it did not own";
    Harness next;
    next.engine().AddSystem(&outlives);
    next.Step();
    // Two entries a frame, for one frame in each engine: 2 * 2 = 4.
    EXPECT_EQ(outlives.seen.size(), 4u);
    EXPECT_EQ(outlives.engine(), &next.engine());
}

}  // namespace
}  // namespace lip
