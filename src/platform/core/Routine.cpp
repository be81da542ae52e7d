#include "platform/core/Routine.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/GameClock.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace lip {

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e.coro) e.coro.destroy();
}

int64_t RoutineScheduler::FrameCount() const { return clock_.frameCount(); }

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    Routine::Handle coro = routine.Release();
    if (!coro) return {};
    uint64_t id = nextId_++;
    entries_.push_back({id, owner->GetHandle(), coro, FrameCount(), 0.0});
    // Runs at once up to its first wait, like a plain call would.
    Resume(entries_.size() - 1);
    return {id};
}

void RoutineScheduler::Stop(RoutineHandle h) {
    for (auto& e : entries_)
        if (e.id == h.id) {
            e.cancelled = true;
            needsPurge_ = true;
        }
}

// Stopping marks; frames are freed at the end of the next pass (or with the scheduler), so stopping many
// owners costs one walk each and no repeated compaction.
void RoutineScheduler::StopAll(const Component* owner) {
    Handle oh = owner->GetHandle();
    for (auto& e : entries_)
        if (e.owner == oh && !e.cancelled) {
            e.cancelled = true;
            needsPurge_ = true;
        }
}

void RoutineScheduler::StopAllOwnedBy(const std::unordered_set<uint64_t>& ownerIds) {
    if (ownerIds.empty()) return;
    for (auto& e : entries_)
        if (!e.cancelled && ownerIds.count(e.owner.Id())) {
            e.cancelled = true;
            needsPurge_ = true;
        }
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
    for (auto& e : entries_)
        if (e.id == h.id) return !e.cancelled;
    return false;
}

size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e.cancelled; }));
}

void RoutineScheduler::Arm(Entry& e) {
    auto& w = e.coro.promise().wait;
    e.suspendedFrame = FrameCount();
    if (w.kind == WaitKind::GameSeconds) e.until = clock_.time() + w.seconds;
    else if (w.kind == WaitKind::RealSeconds) e.until = clock_.unscaledTime() + w.seconds;
}

void RoutineScheduler::Resume(size_t index) {
    // The vector may grow while the routine runs (it can start others), so re-fetch by index afterwards.
    Routine::Handle coro = entries_[index].coro;
    coro.promise().wait = {};
    bool wasTicking = ticking_;
    ticking_ = true;  // a routine that stops itself is only marked
    coro.resume();
    ticking_ = wasTicking;
    Entry& e = entries_[index];
    if (coro.promise().error) {
        try {
            std::rethrow_exception(coro.promise().error);
        } catch (const std::exception& ex) {
            auto* owner = static_cast<Component*>(ObjectRegistry::Resolve(e.owner));
            Log::Error(std::string("routine on \"") + (owner ? owner->gameObject()->Path() : std::string("?")) +
                       "\" failed: " + ex.what());
        } catch (...) {
            Log::Error("routine failed with an unknown exception");
        }
        coro.promise().error = nullptr;
        e.cancelled = true;
    }
    if (coro.done()) e.cancelled = true;
    if (e.cancelled) needsPurge_ = true;
    else Arm(e);
    if (!ticking_ && needsPurge_) Purge();
}

bool RoutineScheduler::Ready(Entry& e, Phase phase) const {
    const WaitRequest& w = e.coro.promise().wait;
    const int64_t frame = FrameCount();
    if (phase == Phase::EndOfFrame) return w.kind == WaitKind::EndOfFrame;
    // Everything but an end-of-frame wait resumes in a later frame than the one it suspended in.
    if (w.kind == WaitKind::EndOfFrame || frame <= e.suspendedFrame) return false;
    switch (w.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame: return true;
        case WaitKind::GameSeconds: return clock_.time() >= e.until;
        case WaitKind::RealSeconds: return clock_.unscaledTime() >= e.until;
        case WaitKind::Condition: return !w.condition || w.condition();
        case WaitKind::Operation: return !w.operation || w.operation->IsDone();
        case WaitKind::Routine: return !IsRunning({w.routineId});
        case WaitKind::EndOfFrame: return false;
    }
    return false;
}

void RoutineScheduler::Tick(Phase phase) {
    ticking_ = true;
    const size_t n = entries_.size();  // routines started during the pass wait for the next one
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (e.cancelled) continue;
        auto* owner = static_cast<Component*>(ObjectRegistry::Resolve(e.owner));
        if (!owner || owner->IsDestroyPending() || !owner->gameObject()->activeInHierarchy()) {
            e.cancelled = true;
            needsPurge_ = true;
            continue;
        }
        bool ready = false;
        World::Call(owner, "routine wait", [&] { ready = Ready(e, phase); });
        if (ready) Resume(i);
    }
    ticking_ = false;
    Purge();
}

void RoutineScheduler::Purge() {
    if (!needsPurge_ || ticking_) return;
    needsPurge_ = false;
    // Destroying a frame runs its locals' destructors, which may stop other routines; collect first.
    std::vector<Routine::Handle> dead;
    auto it = std::remove_if(entries_.begin(), entries_.end(), [&](Entry& e) {
        if (!e.cancelled) return false;
        dead.push_back(e.coro);
        return true;
    });
    entries_.erase(it, entries_.end());
    ticking_ = true;
    for (auto h : dead) h.destroy();
    ticking_ = false;
    if (needsPurge_) Purge();
}

}  // namespace lip
