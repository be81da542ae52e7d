/*
 * Emits, moves and retires particles on the CPU. Play resets the clock and arms the stop action;
 * each Update then runs Simulate, which has EmitOver work out how many particles the elapsed time
 * owes and Spawn create them. The same step ages and moves the particles, and once emission has
 * ended and none are left, Finish applies the stop action.
 */
#include "platform/motion/ParticleSystem.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace lip {

LIP_REGISTER_COMPONENT(ParticleSystem)
LIP_TRACK_LIVE(ParticleSystem);

namespace {
constexpr float kBeforeStart = -1e-6f;  // so bursts at time 0 fire on the first step
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Play() {
    particles_.clear();
    time_ = kBeforeStart;
    emitDebt_ = 0;
    playing_ = true;
    running_ = true;
    // Seeds only a generator that has no state yet, so a later Play continues the random sequence
    // instead of repeating it.
    if (rng_ == 0) {
        static uint32_t spread = 0x9e3779b9u;
        spread += 0x6d2b79f5u;
        rng_ = randomSeed != 0 ? static_cast<uint32_t>(randomSeed) : (spread ^ static_cast<uint32_t>(GetInstanceID()));
        if (rng_ == 0) rng_ = 1;
    }
}

// running_ stays set, so the stop action still happens in the Simulate call that finds no
// particles left.
void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

float ParticleSystem::NextFloat() {
    // xorshift32: cheap, and private to this system.
    if (rng_ == 0) rng_ = 1;
    // Zero would map to itself through these shifts forever, which is why the state is kept
    // non-zero.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result can be 0 but never reaches 1.
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Emit(int count) { Spawn(count); }

void ParticleSystem::Spawn(int count) {
    // Particles over the cap are dropped, not postponed: with 995 alive and a cap of 1000, a
    // request for 10 creates 5.
    count = std::min(count, maxParticles - particleCount());
    if (count <= 0) return;
    Transform* t = transform();
    const Vector3 origin = t ? t->position() : Vector3{};
    const Quaternion rot = t ? t->rotation() : Quaternion::Identity();
    const float cone = std::clamp(coneAngle, 0.0f, 180.0f) * MathUtil::Deg2Rad;
    for (int i = 0; i < count; ++i) {
        // The angle from the axis is drawn evenly, so directions crowd towards the middle of the
        // cone. An angle of 0 is local +z, which the object's rotation then turns.
        const float theta = cone * NextFloat();
        const float phi = 2 * MathUtil::PI * NextFloat();
        const Vector3 dir{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
        Particle p;
        p.position = origin;
        p.velocity = rot * dir * startSpeed;
        p.color = p.birthColor = startColor;
        p.size = p.birthSize = startSize;
        p.lifetime = startLifetime;
        particles_.push_back(p);
    }
}

// Bursts count when they lie after from and up to and including to, so one that falls on the
// border between two steps fires once.
void ParticleSystem::EmitOver(float from, float to) {
    int count = 0;
    for (const auto& b : bursts)
        if (b.time > from && b.time <= to) count += b.count;
    // The fraction carries over between steps. At 10 per second and steps of 0.016 s each step
    // adds 0.16; the seventh reaches about 1.12, emits one particle and keeps 0.12.
    emitDebt_ += std::max(emissionRate, 0.0f) * (std::min(to, duration) - std::max(from, 0.0f));
    if (emitDebt_ >= 1) {
        const float whole = std::floor(emitDebt_);
        count += static_cast<int>(whole);
        emitDebt_ -= whole;
    }
    Spawn(count);
}

void ParticleSystem::Simulate(float dt) {
    if (playing_ && dt > 0) {
        float from = time_, to = time_ + dt;
        // With duration 1, time 0.9 and dt 0.3, the first pass emits over 0.9 to 1, then to
        // becomes 0.2 and the rest is emitted from just before 0.
        if (loop && duration > 0) {
            // Each pass through the duration emits its own bursts.
            for (int guard = 0; to >= duration && guard < 1000; ++guard) {
                EmitOver(from, duration);
                from = kBeforeStart;
                to -= duration;
            }
            // Matters only when the pass limit was hit: the time still left over is cut to one
            // duration.
            time_ = std::min(to, duration);
            EmitOver(from, time_);
        } else {
            EmitOver(from, to);
            time_ = to;
            if (time_ >= duration) playing_ = false;
        }
    }
    // Age and move; dead particles are swapped out, order does not matter to anyone.
    const float fall = gravity * dt;
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle takes this slot and has not been aged yet, so i must not advance.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity.y -= fall;
        p.position += p.velocity * dt;
        // Age is below lifetime here, so a zero lifetime has already been removed and cannot be
        // divided by.
        const float t = p.age / p.lifetime;
        if (useEndColor) p.color = Color::Lerp(p.birthColor, endColor, t);
        if (endSize >= 0) p.size = p.birthSize + (endSize - p.birthSize) * t;
        ++i;
    }
    // running_ limits the stop action to once per Play; particles from Emit alone do not set it
    // off.
    if (running_ && isStopped()) Finish();
}

void ParticleSystem::Finish() {
    running_ = false;
    GameObject* go = gameObject();
    if (!go) return;
    switch (stopAction) {
        case ParticleStopAction::None: break;
        case ParticleStopAction::Disable: go->SetActive(false); break;
        case ParticleStopAction::Destroy: lip::Destroy(go); break;
    }
}

}  // namespace lip
