#pragma once
// Particle logic without drawing: emission over time and in bursts, particles with a lifetime, speed, size and
// colour, moved on game time. The renderer only reads particles().
//
// It plays from the start whenever its object becomes active (playOnAwake), so pooled effects restart on reuse.
// A system that does not loop finishes once its duration has passed and its last particle has died; then, with
// stopAction Disable (the default), it deactivates its own object, which hands it back to its pool.
// Particles draw their randomness from the system's own generator, so effects never shift the game's random
// sequence.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"

namespace lip {

enum class ParticleStopAction { None, Disable, Destroy };
template <>
struct EnumNames<ParticleStopAction> {
    static constexpr bool defined = true;
    static constexpr std::string_view names[] = {"None", "Disable", "Destroy"};
};

struct ParticleBurst {
    float time = 0;
    int count = 10;
    static void Describe(RecordFields<ParticleBurst>& f) {
        f.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count);
    }
};

struct Particle {
    Vector3 position;  // world space
    Vector3 velocity;
    Color color;
    float size = 1;
    float age = 0;
    float lifetime = 1;
    Color birthColor;  // what it was given, for a colour over its life
    float birthSize = 1;
};

class ParticleSystem : public Component {
    LIP_COMPONENT(ParticleSystem, Component)
public:
    float duration = 1;
    bool loop = false;
    bool playOnAwake = true;
    float startLifetime = 1;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::White();  // may be changed at run time; new particles take it
    float emissionRate = 10;            // particles per second while playing
    std::vector<ParticleBurst> bursts;
    float coneAngle = 25;               // degrees around the object's forward axis that particles leave in
    float gravity = 0;                  // downward acceleration, world units per second squared
    int maxParticles = 1000;
    ParticleStopAction stopAction = ParticleStopAction::Disable;
    int randomSeed = 0;                 // 0: a different sequence per system
    // Over each particle's life its colour runs from startColor to endColor (when useEndColor is set) and its size
    // from startSize to endSize (when endSize is 0 or more): a flame's hot core cooling to smoke.
    bool useEndColor = false;
    Color endColor = Color::Clear();
    float endSize = -1;

    void Play();  // restarts from time 0
    // Stops emitting; the live particles play out unless clear is set.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    // Neither emitting nor showing particles.
    bool isStopped() const { return !playing_ && particles_.empty(); }
    float time() const { return time_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    // Advances by dt: emission, then motion and ageing, then the finish check.
    void Simulate(float dt);

    void OnEnable() override;
    void Update() override;

    static void Describe(Fields<ParticleSystem>& f) {
        f.Field("duration", &ParticleSystem::duration).Field("loop", &ParticleSystem::loop)
            .Field("playOnAwake", &ParticleSystem::playOnAwake).Field("startLifetime", &ParticleSystem::startLifetime)
            .Field("startSpeed", &ParticleSystem::startSpeed).Field("startSize", &ParticleSystem::startSize)
            .Field("startColor", &ParticleSystem::startColor).Field("emissionRate", &ParticleSystem::emissionRate)
            .Field("bursts", &ParticleSystem::bursts).Field("coneAngle", &ParticleSystem::coneAngle)
            .Field("gravity", &ParticleSystem::gravity).Field("maxParticles", &ParticleSystem::maxParticles)
            .Field("stopAction", &ParticleSystem::stopAction).Field("randomSeed", &ParticleSystem::randomSeed)
            .Field("useEndColor", &ParticleSystem::useEndColor).Field("endColor", &ParticleSystem::endColor)
            .Field("endSize", &ParticleSystem::endSize);
    }

private:
    float NextFloat();  // 0..1
    void Spawn(int count);
    void EmitOver(float from, float to);
    void Finish();

    std::vector<Particle> particles_;
    float time_ = 0;       // since Play, wrapping each loop
    float emitDebt_ = 0;   // fractional particles owed by the rate
    uint32_t rng_ = 0;
    bool playing_ = false;
    bool running_ = false;  // played and not yet finished: the stop action is still due
};

}  // namespace lip
