#include "platform/core/Random.h"

#include <cmath>
#include <random>

namespace lip {

namespace {

struct Generator {
    std::mt19937 engine;
    uint32_t seed = 0;
    bool seeded = false;
};

Generator& Gen() {
    static Generator g;
    if (!g.seeded) {
        g.seed = std::random_device{}();
        g.engine.seed(g.seed);
        g.seeded = true;
    }
    return g;
}

// Uniform in [0, 1) with 24 bits, for directions where the closed end would double-count a point.
float UnitOpen() { return static_cast<float>(Random::NextUInt() >> 8) * (1.0f / 16777216.0f); }

}  // namespace

void Random::InitState(uint32_t seed) {
    Generator& g = Gen();
    g.seed = seed;
    g.engine.seed(seed);
}

uint32_t Random::seed() { return Gen().seed; }

uint32_t Random::NextUInt() { return static_cast<uint32_t>(Gen().engine()); }

float Random::value() {
    // Dividing by 2^32 - 1 reaches 1 exactly; the double keeps the step even before rounding to float.
    return static_cast<float>(static_cast<double>(NextUInt()) / 4294967295.0);
}

float Random::Range(float min, float max) {
    float t = value();
    // This form hits both ends exactly at t = 0 and t = 1; the clamp catches rounding in between.
    float r = (1.0f - t) * min + t * max;
    float lo = std::min(min, max), hi = std::max(min, max);
    return MathUtil::Clamp(r, lo, hi);
}

int Random::Range(int min, int max) {
    if (min >= max) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));  // 1..2^32-1
    // Rejection keeps every value equally likely: draw below the largest multiple of span.
    uint64_t limit = (uint64_t(1) << 32) / span * span;
    uint64_t r;
    do {
        r = NextUInt();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        Vector2 p{UnitOpen() * 2.0f - 1.0f, UnitOpen() * 2.0f - 1.0f};
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Random::onUnitSphere() {
    // Archimedes: z uniform in [-1, 1] and a uniform angle give a uniform point on the sphere.
    float z = UnitOpen() * 2.0f - 1.0f;
    float phi = UnitOpen() * 2.0f * MathUtil::PI;
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 p{UnitOpen() * 2.0f - 1.0f, UnitOpen() * 2.0f - 1.0f, UnitOpen() * 2.0f - 1.0f};
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

Quaternion Random::rotation() {
    // Shoemake's method: three uniforms to a uniformly distributed unit quaternion.
    float u1 = UnitOpen(), u2 = UnitOpen() * 2.0f * MathUtil::PI, u3 = UnitOpen() * 2.0f * MathUtil::PI;
    float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return Quaternion{a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)}.Normalized();
}

}  // namespace lip
