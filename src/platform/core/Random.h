#pragma once
// Random numbers for game code, from one seeded generator (a 32-bit Mersenne Twister). The mapping from its output
// to floats, ranges and directions is our own, so a seed gives the same sequence with any standard library.
// Without InitState the seed comes from the system's entropy source on first use.
#include <cstdint>

#include "platform/core/Math.h"

namespace lip {

class Random {
public:
    static void InitState(uint32_t seed);
    static uint32_t seed();

    // 0..1, both ends included.
    static float value();
    // min..max, both ends included. Swapped bounds give a value between them all the same.
    static float Range(float min, float max);
    // min..max-1: the upper bound is excluded. min >= max returns min.
    static int Range(int min, int max);

    // Uniform over the disc and ball of radius 1; onUnitSphere is a uniform direction.
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    // Uniform over all rotations.
    static Quaternion rotation();

    // The generator's next raw 32-bit output; the building block of everything above.
    static uint32_t NextUInt();
};

}  // namespace lip
