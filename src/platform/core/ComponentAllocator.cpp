// Size-class slabs for components. Everything runs on the main thread, so there are no locks. Freed blocks go back
// on their class's free list and are reused; slabs are never returned, which suits a game that keeps a steady
// working set. Sanitizer builds use the plain allocator so use-after-free is still caught.
#include <cstdint>
#include <new>
#include <vector>

#include "platform/core/Component.h"

namespace lip {

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
constexpr std::size_t kGranule = 16;
constexpr std::size_t kMaxPooled = 1024;
constexpr std::size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;
};

struct Pool {
    SizeClass classes[kMaxPooled / kGranule];
    std::vector<void*> slabs;
    ~Pool() {
        for (void* s : slabs) ::operator delete(s);
    }
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }
}  // namespace

void* Component::operator new(std::size_t size) {
    if (!kPooled || size == 0 || size > kMaxPooled) return ::operator new(size);
    Pool& pool = ThePool();
    SizeClass& c = pool.classes[ClassOf(size)];
    if (c.free) {
        FreeBlock* b = c.free;
        c.free = b->next;
        return b;
    }
    const std::size_t block = (ClassOf(size) + 1) * kGranule;
    if (!c.cursor || c.cursor + block > c.end) {
        char* slab = static_cast<char*>(::operator new(kSlabBytes));
        pool.slabs.push_back(slab);
        c.cursor = slab;
        c.end = slab + kSlabBytes;
    }
    void* p = c.cursor;
    c.cursor += block;
    return p;
}

void Component::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!kPooled || size == 0 || size > kMaxPooled) {
        ::operator delete(p);
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    SizeClass& c = ThePool().classes[ClassOf(size)];
    b->next = c.free;
    c.free = b;
}

}  // namespace lip
