#pragma once
// Class-wide recycling of tree objects. Objects are made in blocks that never move and are never freed before the
// process ends, so a pointer to a pooled object stays valid for the whole run, even after it was despawned (it
// then just holds stale values until someone spawns it again).
#include <cstddef>
#include <memory>
#include <vector>

namespace lip {

template <class T>
class Kroma_Pool {
public:
    // The last despawned object, or a fresh one.
    T* Spawn() {
        if (!free_.empty()) {
            T* t = free_.back();
            free_.pop_back();
            return t;
        }
        if (used_ == BlockSize || blocks_.empty()) {
            blocks_.push_back(std::make_unique<T[]>(BlockSize));
            used_ = 0;
        }
        return &blocks_.back()[used_++];
    }
    void Despawn(T* t) {
        if (t) free_.push_back(t);
    }
    size_t Count() const { return free_.size(); }

    // Immortal instance: trees destroyed during static teardown can still hand their objects back.
    static Kroma_Pool& Shared() {
        static Kroma_Pool* pool = new Kroma_Pool();
        return *pool;
    }

private:
    static constexpr size_t BlockSize = 1024;
    std::vector<std::unique_ptr<T[]>> blocks_;
    size_t used_ = 0;
    std::vector<T*> free_;
};

}  // namespace lip
