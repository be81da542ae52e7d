/*
 * Blends a hit triangle's corner values by the barycentric weights, and recycles hits through the
 * shared pool.
 */
#include "painting/Kroma_Result.h"

#include "painting/Kroma_Pool.h"
#include "painting/Kroma_Triangle.h"

namespace lip {

Vector2 Kroma_Result::UV1() const {
    if (!Triangle) return {};
    const Kroma_Triangle& t = *Triangle;
    // Weights (0.5, 0.5, 0) give the midpoint of Coord1A and Coord1B.
    return t.Coord1A * Weights.x + t.Coord1B * Weights.y + t.Coord1C * Weights.z;
}

Vector2 Kroma_Result::UV2() const {
    if (!Triangle) return {};
    const Kroma_Triangle& t = *Triangle;
    return t.Coord2A * Weights.x + t.Coord2B * Weights.y + t.Coord2C * Weights.z;
}

Vector2 Kroma_Result::Point() const {
    if (!Triangle) return {};
    const Kroma_Triangle& t = *Triangle;
    return (t.PointA * Weights.x + t.PointB * Weights.y + t.PointC * Weights.z).xy();
}

Vector2 Kroma_Result::GetUV(Kroma_CoordType coord) const {
    switch (coord) {
        case Kroma_CoordType::UV1: return UV1();
        case Kroma_CoordType::UV2: return UV2();
    }
    return {};
}

// A recycled result keeps its old field values until the caller overwrites them.
Kroma_Result* Kroma_Result::Spawn() { return Kroma_Pool<Kroma_Result>::Shared().Spawn(); }

// Hand each result back once: a repeat would queue it twice, and two later spawns would share one
// object.
Kroma_Result* Kroma_Result::Despawn(Kroma_Result* result) {
    Kroma_Pool<Kroma_Result>::Shared().Despawn(result);
    return nullptr;
}

int Kroma_Result::PoolCount() { return static_cast<int>(Kroma_Pool<Kroma_Result>::Shared().Count()); }

}  // namespace lip
