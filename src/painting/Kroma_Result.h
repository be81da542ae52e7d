#pragma once
// One answer of a tree search: the triangle, the hit's barycentric weights and where along the segment (or
// within the radius) it lies. Results are pooled and overwritten by the next search: use them at once.
#include "painting/Kroma_CoordType.h"
#include "platform/core/Math.h"

namespace lip {

class Kroma_Triangle;

class Kroma_Result {
public:
    Vector3 Weights;
    Kroma_Triangle* Triangle = nullptr;
    float Distance01 = 0.0f;

    // The weights applied to the corners' coordinates; (0, 0) without a triangle.
    Vector2 UV1() const;
    Vector2 UV2() const;
    // The hit point in mesh local space, x and y only.
    Vector2 Point() const;
    Vector2 GetUV(Kroma_CoordType coord) const;

    static Kroma_Result* Spawn();
    static Kroma_Result* Despawn(Kroma_Result* result);
    static int PoolCount();
};

}  // namespace lip
