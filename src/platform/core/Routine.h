#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the engine's scheduler.
//
//   Routine Blink() {
//       while (true) {
//           co_await WaitForSeconds(2.0f);        // game time; holds still while timeScale is 0
//           co_await WaitForRealSeconds(0.1f);    // real time
//           co_await NextFrame();
//           co_await WaitUntil([&] { return ready; });
//           co_await EndOfFrame();
//       }
//   }
//   StartRoutine(Blink());
//
// A routine runs synchronously up to its first co_await when started. It ends when it returns, when it is
// stopped, or when its owner's object is deactivated or destroyed; after that it is never resumed.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/core/Object.h"

namespace lip {

// Anything a routine can wait for that completes later (a web request, a share sheet, a scene load).
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool IsDone() const = 0;
    virtual float Progress() const { return IsDone() ? 1.0f : 0.0f; }
};

// An operation completed by whoever owns it; the simplest AsyncOperation.
class ManualOperation : public AsyncOperation {
public:
    bool IsDone() const override { return done_; }
    float Progress() const override { return done_ ? 1.0f : progress_; }
    void SetProgress(float p) { progress_ = p; }
    void Complete() { done_ = true; }

private:
    bool done_ = false;
    float progress_ = 0.0f;
};

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Condition, Operation, Routine };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0;
    std::function<bool()> condition;
    std::shared_ptr<AsyncOperation> operation;
    uint64_t routineId = 0;
};

class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    // The scheduler takes ownership of the coroutine frame.
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(request); }
    void await_resume() const noexcept {}
};
}  // namespace detail

namespace detail {
inline WaitAwaiter Await(WaitKind kind, double seconds = 0) {
    WaitAwaiter a;
    a.request.kind = kind;
    a.request.seconds = seconds;
    return a;
}
}  // namespace detail

inline detail::WaitAwaiter NextFrame() { return detail::Await(WaitKind::NextFrame); }
inline detail::WaitAwaiter EndOfFrame() { return detail::Await(WaitKind::EndOfFrame); }
inline detail::WaitAwaiter WaitForSeconds(double s) { return detail::Await(WaitKind::GameSeconds, s); }
inline detail::WaitAwaiter WaitForRealSeconds(double s) { return detail::Await(WaitKind::RealSeconds, s); }
inline detail::WaitAwaiter WaitUntil(std::function<bool()> cond) {
    auto a = detail::Await(WaitKind::Condition);
    a.request.condition = std::move(cond);
    return a;
}
inline detail::WaitAwaiter WaitWhile(std::function<bool()> cond) {
    return WaitUntil([c = std::move(cond)] { return !c(); });
}
inline detail::WaitAwaiter WaitFor(std::shared_ptr<AsyncOperation> op) {
    auto a = detail::Await(WaitKind::Operation);
    a.request.operation = std::move(op);
    return a;
}

// Names one started routine. co_await on it waits until that routine has ended (for any reason).
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool await_ready() const noexcept { return id == 0; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = {};
        h.promise().wait.kind = WaitKind::Routine;
        h.promise().wait.routineId = id;
    }
    void await_resume() const noexcept {}
};

class Component;
class GameClock;

// Resumes routines once per frame (phase Frame) and at the end of the frame (phase EndOfFrame), in the order
// they were started. Stopping only marks an entry; marked and finished entries are freed after the pass, so a
// routine that stops itself is never destroyed while it runs.
class RoutineScheduler {
public:
    enum class Phase { Frame, EndOfFrame };

    explicit RoutineScheduler(const GameClock& clock) : clock_(clock) {}
    ~RoutineScheduler();

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle h);
    void StopAll(const Component* owner);
    // One walk for many owners, for the destroy queue.
    void StopAllOwnedBy(const std::unordered_set<uint64_t>& ownerIds);
    bool IsRunning(RoutineHandle h) const;
    size_t Count() const;

    void Tick(Phase phase);
    // Frees stopped entries; called after each pass and safe at any point outside a resume.
    void Purge();

private:
    struct Entry {
        uint64_t id;
        Handle owner;
        Routine::Handle coro;
        int64_t suspendedFrame;
        double until;  // absolute clock value for timed waits
        bool cancelled = false;
    };
    void Resume(size_t index);
    void Arm(Entry& e);
    bool Ready(Entry& e, Phase phase) const;
    int64_t FrameCount() const;

    const GameClock& clock_;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    bool ticking_ = false;
    bool needsPurge_ = false;
};

}  // namespace lip
