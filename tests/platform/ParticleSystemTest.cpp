/*
 * Runs a particle effect through engine steps and checks how long it lives, what it emits and how
 * its particles look. The effect is set up on an inactive object, and activating that object
 * starts it. Emission ends with the duration, but the object is switched off only after the last
 * particle has died, unless the stop action says otherwise.
 */
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/motion/ParticleSystem.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

class ParticleTest : public ::testing::Test {
protected:
    Harness h;
    // Uses h, so it has to be declared after it: members are initialised in order of declaration.
    GameObject* fx = h.Create("fx");
    ParticleSystem* ps = nullptr;
    void SetUp() override {
        fx->SetActive(false);  // configured like a pooled effect, then taken from the pool
        ps = fx->AddComponent<ParticleSystem>();
        ps->duration = 0.2f;
        ps->emissionRate = 0;
        // Ten particles at time 0 and, with the rate at zero, nothing else.
        ps->bursts = {{0, 10}};
        ps->startLifetime = 0.5f;
        ps->randomSeed = 7;
    }
};

TEST_F(ParticleTest, FinishesAndDeactivatesItsObjectThenReplaysOnReuse) {
    fx->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    h.Step();
    EXPECT_EQ(ps->particleCount(), 10);
    // About 0.3 s in, the 0.2 s duration is over but the 0.5 s lifetime is not. The next 0.3 s
    // outlasts both.
    h.StepSeconds(0.3);
    EXPECT_FALSE(ps->isPlaying());  // the duration is over, the particles still live
    EXPECT_TRUE(fx->activeSelf());
    h.StepSeconds(0.3);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(fx->activeSelf());

    fx->SetActive(true);  // the pool hands it out again
    h.Step();
    EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(ParticleTest, RateSpeedGravityAndRunTimeColour) {
    ps->bursts.clear();
    ps->emissionRate = 60;
    ps->duration = 1;
    ps->startSpeed = 6;
    ps->coneAngle = 0;
    ps->startLifetime = 5;
    fx->transform()->SetEulerAngles({0, 90, 0});  // forward is +x
    fx->SetActive(true);
    h.StepSeconds(0.5);
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    ps->startColor = Color::Red();  // a machine tints the effect
    h.StepSeconds(0.6);
    // The total is about 1.1 s, past the duration of 1, so emission ended at 60 * 1 particles.
    // Only the half emitted after the tint is red.
    EXPECT_NEAR(ps->particleCount(), 60, 1);
    const auto& all = ps->particles();
    int red = 0;
    for (const auto& p : all) red += p.color == Color::Red();
    EXPECT_NEAR(red, 30, 2);
    const Particle* oldest = &all[0];
    for (const auto& p : all)
        if (p.age > oldest->age) oldest = &p;
    EXPECT_NEAR(oldest->position.x, 6 * oldest->age, 0.15f);
    EXPECT_NEAR(oldest->position.z, 0, 1e-3f);
}

TEST_F(ParticleTest, ColourAndSizeRunToTheirEndValuesOverEachParticlesLife) {
    ps->startColor = Color(1, 1, 0, 1);
    ps->startSize = 0.5f;
    ps->useEndColor = true;
    ps->endColor = Color(1, 0, 0, 0);
    ps->endSize = 0.1f;
    fx->SetActive(true);
    h.StepSeconds(0.25);
    ps->startColor = Color::White();  // later particles only: the live ones keep cooling from their own colour
    ASSERT_EQ(ps->particleCount(), 10);
    for (const Particle& p : ps->particles()) {
        const float t = p.age / p.lifetime;
        EXPECT_NEAR(t, 0.5f, 0.05f);
        EXPECT_NEAR(p.color.g, 1 - t, 0.02f);
        EXPECT_NEAR(p.color.a, 1 - t, 0.02f);
        EXPECT_NEAR(p.color.r, 1, 1e-4f);
        // Halfway through life the size is about 0.5 - 0.4 * 0.5 = 0.3.
        EXPECT_NEAR(p.size, 0.5f - 0.4f * t, 0.01f);
    }
}

TEST_F(ParticleTest, LoopingRunsUntilStoppedAndCapsItsCount) {
    ps->loop = true;
    ps->maxParticles = 25;
    ps->startLifetime = 10;
    fx->SetActive(true);
    h.StepSeconds(1.05);  // five passes of five bursts of ten, capped
    EXPECT_EQ(ps->particleCount(), 25);
    EXPECT_TRUE(ps->isPlaying());
    // The live particles go as well: with lifetimes of 10 s, one step would not otherwise empty
    // the effect and switch its object off.
    ps->Stop(true);
    h.Step();
    EXPECT_FALSE(fx->activeSelf());
}

TEST_F(ParticleTest, StopActionNoneKeepsTheObject) {
    ps->stopAction = ParticleStopAction::None;
    fx->SetActive(true);
    h.StepSeconds(1);
    EXPECT_TRUE(ps->isStopped());
    EXPECT_TRUE(fx->activeSelf());
    ps->Emit(3);  // by hand, even while stopped
    EXPECT_EQ(ps->particleCount(), 3);
}

}  // namespace
