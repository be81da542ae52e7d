#pragma once
// One mesh triangle in mesh local space, with the corners' coordinates in both UV sets.
#include "platform/core/Math.h"

namespace lip {

class Kroma_Triangle {
public:
    Vector3 PointA, PointB, PointC;
    Vector2 Coord1A, Coord1B, Coord1C;
    Vector2 Coord2A, Coord2B, Coord2C;

    Vector3 Edge1() const { return PointB - PointA; }
    Vector3 Edge2() const { return PointC - PointA; }
    Vector3 Min() const { return Vector3::Min(Vector3::Min(PointA, PointB), PointC); }
    Vector3 Max() const { return Vector3::Max(Vector3::Max(PointA, PointB), PointC); }
    float MidX() const { return (PointA.x + PointB.x + PointC.x) / 3.0f; }
    float MidY() const { return (PointA.y + PointB.y + PointC.y) / 3.0f; }
    float MidZ() const { return (PointA.z + PointB.z + PointC.z) / 3.0f; }

    // Class-wide pool: Spawn takes the last pooled triangle or makes one; Despawn hands one back (values kept
    // until it is reused) and returns null, for `t = Despawn(t)`.
    static Kroma_Triangle* Spawn();
    static Kroma_Triangle* Despawn(Kroma_Triangle* triangle);
    static int PoolCount();
};

}  // namespace lip
