#pragma once
// Listeners told once per settings fetch, on success and on failure alike, with the fetch's text.
#include <functional>
#include <string>
#include <vector>

namespace lip {

class GameSettingsFetch {
public:
    using Listener = std::function<void(const std::string&)>;

    // Returns a token for Remove.
    int Add(Listener listener);
    void Remove(int token);
    // Walks a copy, so a listener may add or remove listeners while it is told.
    void Raise(const std::string& text) const;
    size_t size() const { return listeners_.size(); }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextToken_ = 1;
};

}  // namespace lip
