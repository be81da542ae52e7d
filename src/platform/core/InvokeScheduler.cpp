/*
 * Calls component methods by name once the game clock reaches their due time. Schedule appends an
 * entry, the Cancel methods only mark entries, and Tick makes the due calls and then erases what
 * is marked. Because nothing is erased before the calls are done, the indices Tick gathers stay
 * valid while called methods schedule or cancel.
 */
#include "platform/core/InvokeScheduler.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameClock.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace lip {

bool InvokeScheduler::Schedule(Component* owner, const std::string& method, float delay, float repeatRate) {
    if (!owner->Type().FindMethod(method)) {
        Log::Warning("Invoke: " + owner->Type().name + " has no method \"" + method + "\"");
        return false;
    }
    // A negative delay counts as 0. The order number settles ties between equal due times.
    entries_.push_back({owner->GetHandle(), method, clock_.time() + std::max(0.0f, delay), repeatRate, nextOrder_++});
    return true;
}

void InvokeScheduler::Cancel(const Component* owner, const std::string& method) {
    for (auto& e : entries_)
        if (e.owner == owner->GetHandle() && e.method == method) e.cancelled = true;
}

void InvokeScheduler::CancelAll(const Component* owner) {
    for (auto& e : entries_)
        if (e.owner == owner->GetHandle()) e.cancelled = true;
}

void InvokeScheduler::CancelAllOwnedBy(const std::unordered_set<uint64_t>& ownerIds) {
    if (ownerIds.empty()) return;
    for (auto& e : entries_)
        if (ownerIds.count(e.owner.Id())) e.cancelled = true;
}

bool InvokeScheduler::IsPending(const Component* owner, const std::string& method) const {
    for (auto& e : entries_)
        if (!e.cancelled && e.owner == owner->GetHandle() && e.method == method) return true;
    return false;
}

bool InvokeScheduler::IsPending(const Component* owner) const {
    for (auto& e : entries_)
        if (!e.cancelled && e.owner == owner->GetHandle()) return true;
    return false;
}

size_t InvokeScheduler::Count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e.cancelled; }));
}

void InvokeScheduler::Tick() {
    // A called method may reach Tick again; a nested pass would erase entries and shift the
    // indices the outer pass still holds.
    if (ticking_) return;
    ticking_ = true;
    const double now = clock_.time();
    int calls = 0;
    bool capped = false;
    // Due calls run in order of due time, then of scheduling; calls scheduled during the pass wait for the next.
    std::vector<size_t> due;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].cancelled && entries_[i].due <= now) due.push_back(i);
    // Entries as (due, order) of (2.0, 5), (1.5, 7) and (2.0, 3) run as 7, 3, 5.
    std::stable_sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        return entries_[a].due != entries_[b].due ? entries_[a].due < entries_[b].due : entries_[a].order < entries_[b].order;
    });
    for (size_t idx : due) {
        // An earlier call in this same pass may have cancelled this one.
        if (entries_[idx].cancelled) continue;
        if (calls >= kMaxCallsPerFrame) {
            capped = true;
            // The rest keep their past due times, so the next Tick collects them again.
            break;
        }
        auto* owner = static_cast<Component*>(ObjectRegistry::Resolve(entries_[idx].owner));
        if (!owner || owner->IsDestroyPending()) {
            entries_[idx].cancelled = true;
            continue;
        }
        // The entry is settled before the call, so a method can cancel its own repetition. The
        // interval is added to the old due time, not to now: due 1.0 with repeat 0.5 at now 1.7
        // becomes 1.5, and that missed call waits for the next Tick.
        if (entries_[idx].repeat > 0) entries_[idx].due += entries_[idx].repeat;
        else entries_[idx].cancelled = true;
        std::string method = entries_[idx].method;  // the entry may move while the call schedules more
        const MethodEntry* m = owner->Type().FindMethod(method);
        ++calls;
        if (m) World::Call(owner, method.c_str(), [&] { m->call(owner); });
    }
    if (capped) Log::Error("Invoke: more than " + std::to_string(kMaxCallsPerFrame) + " calls in one frame; the rest wait for the next frame");
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](auto& e) { return e.cancelled; }), entries_.end());
    ticking_ = false;
}

}  // namespace lip
