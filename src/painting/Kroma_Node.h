#pragma once
// One box of the triangle tree. Its triangles are the TriangleCount entries of the tree's list from
// TriangleIndex; a split node's children sit at PositiveIndex and NegativeIndex (0 = none: the root is no child).
#include <cstdint>

#include "platform/core/Bounds.h"

namespace lip {

class Kroma_Node {
public:
    Bounds Bound;
    bool Split = false;
    int32_t PositiveIndex = 0;
    int32_t NegativeIndex = 0;
    int32_t TriangleIndex = 0;
    int32_t TriangleCount = 0;

    // Class-wide pool. A despawned node is reset to a zero box, no split and all indices 0.
    static Kroma_Node* Spawn();
    static Kroma_Node* Despawn(Kroma_Node* node);
    static int PoolCount();
};

}  // namespace lip
