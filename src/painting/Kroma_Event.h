#pragma once
// Multicast notification. Handlers run in the order they were added. A handler may add or remove handlers while
// the event runs: new ones wait for the next raise, removed ones are skipped from then on. Raising costs no
// allocation, since stamps raise these once each.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lip {

template <class... Args>
class Kroma_Event {
public:
    using Handler = std::function<void(Args...)>;

    // Returns an id for Remove; an empty handler is ignored and gives 0.
    int Add(Handler handler) {
        if (!handler) return 0;
        entries_.push_back({++lastId_, std::make_shared<Handler>(std::move(handler))});
        ++live_;
        return lastId_;
    }
    void Remove(int id) {
        for (auto& e : entries_)
            if (e.id == id && e.handler) {
                e.handler = nullptr;
                --live_;
                break;
            }
        Compact();
    }
    void RemoveAll() {
        for (auto& e : entries_) e.handler = nullptr;
        live_ = 0;
        Compact();
    }
    bool HasListeners() const { return live_ > 0; }
    size_t ListenerCount() const { return live_; }

    void Invoke(Args... args) {
        ++depth_;
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i) {
            // Hold a reference: the handler may remove itself, which must not free the function it runs in.
            if (std::shared_ptr<Handler> h = entries_[i].handler) (*h)(args...);
        }
        --depth_;
        Compact();
    }

private:
    struct Entry {
        int id;
        std::shared_ptr<Handler> handler;
    };
    void Compact() {
        if (depth_ > 0) return;
        std::erase_if(entries_, [](const Entry& e) { return !e.handler; });
    }

    std::vector<Entry> entries_;
    size_t live_ = 0;
    int lastId_ = 0;
    int depth_ = 0;
};

}  // namespace lip
