#pragma once
// Delayed calls by name, keyed by (component, name), on game time. Cancelling removes every pending call of that
// name; destroying the owner removes all of its calls. A per-frame cap stops a runaway repeating call from
// freezing the frame.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/core/Object.h"

namespace lip {

class Component;
class GameClock;

class InvokeScheduler {
public:
    static constexpr int kMaxCallsPerFrame = 10000;

    explicit InvokeScheduler(const GameClock& clock) : clock_(clock) {}

    // False (and a warning) when the component's class registers no method of that name.
    bool Schedule(Component* owner, const std::string& method, float delay, float repeatRate);
    void Cancel(const Component* owner, const std::string& method);
    void CancelAll(const Component* owner);
    void CancelAllOwnedBy(const std::unordered_set<uint64_t>& ownerIds);
    bool IsPending(const Component* owner, const std::string& method) const;
    bool IsPending(const Component* owner) const;
    size_t Count() const;

    void Tick();

private:
    struct Entry {
        Handle owner;
        std::string method;
        double due;
        float repeat;  // <= 0: once
        uint64_t order;
        bool cancelled = false;
    };
    const GameClock& clock_;
    std::vector<Entry> entries_;
    uint64_t nextOrder_ = 0;
    bool ticking_ = false;
};

}  // namespace lip
