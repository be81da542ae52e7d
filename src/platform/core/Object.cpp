#include "platform/core/Object.h"

namespace lip {

namespace {
std::vector<uint32_t>& FreeList() {
    static std::vector<uint32_t> free;
    return free;
}
size_t g_live = 0;
}  // namespace

std::vector<ObjectRegistry::Slot>& ObjectRegistry::Slots() {
    static std::vector<Slot> slots(1);  // slot 0 stays empty: it is the null handle
    return slots;
}

Handle ObjectRegistry::Register(Object* obj) {
    auto& s = Slots();
    auto& free = FreeList();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(s.size());
        s.push_back({});
    }
    s[index].object = obj;
    ++g_live;
    return {index, s[index].generation};
}

void ObjectRegistry::Unregister(Handle h) {
    auto& s = Slots();
    if (h.index == 0 || h.index >= s.size() || s[h.index].generation != h.generation) return;
    s[h.index].object = nullptr;
    // Skip generation 0 on wrap-around so a stale handle can never match a reused slot's first life.
    if (++s[h.index].generation == 0) s[h.index].generation = 1;
    FreeList().push_back(h.index);
    --g_live;
}

size_t ObjectRegistry::LiveCount() { return g_live; }

}  // namespace lip
