/*
 * Hands out tree nodes from one shared pool and takes them back blank.
 */
#include "painting/Kroma_Node.h"

#include "painting/Kroma_Pool.h"

namespace lip {

Kroma_Node* Kroma_Node::Spawn() { return Kroma_Pool<Kroma_Node>::Shared().Spawn(); }

Kroma_Node* Kroma_Node::Despawn(Kroma_Node* node) {
    if (node) {
        *node = Kroma_Node{};
        Kroma_Pool<Kroma_Node>::Shared().Despawn(node);
    }
    // Returning null lets a caller clear its pointer in the same statement: node = Despawn(node).
    return nullptr;
}

int Kroma_Node::PoolCount() { return static_cast<int>(Kroma_Pool<Kroma_Node>::Shared().Count()); }

}  // namespace lip
