/*
 * Forwards a triangle's spawn, despawn and pool count to one shared Kroma_Pool, so a triangle
 * handed back can serve a later spawn.
 */
#include "painting/Kroma_Triangle.h"

#include "painting/Kroma_Pool.h"

namespace lip {

Kroma_Triangle* Kroma_Triangle::Spawn() { return Kroma_Pool<Kroma_Triangle>::Shared().Spawn(); }

Kroma_Triangle* Kroma_Triangle::Despawn(Kroma_Triangle* triangle) {
    Kroma_Pool<Kroma_Triangle>::Shared().Despawn(triangle);
    return nullptr;
}

int Kroma_Triangle::PoolCount() { return static_cast<int>(Kroma_Pool<Kroma_Triangle>::Shared().Count()); }

}  // namespace lip
