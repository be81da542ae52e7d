/*
 * Keeps settings listeners in the order they were added, each under a rising token that is not
 * reused after removal.
 */
#include "services/GameSettingsFetch.h"

#include <algorithm>

namespace lip {

int GameSettingsFetch::Add(Listener listener) {
    int token = nextToken_++;
    listeners_.emplace_back(token, std::move(listener));
    return token;
}

void GameSettingsFetch::Remove(int token) {
    // An unknown or already removed token matches nothing and is ignored.
    std::erase_if(listeners_, [token](const auto& entry) { return entry.first == token; });
}

void GameSettingsFetch::Raise(const std::string& text) const {
    auto snapshot = listeners_;
    for (const auto& [token, listener] : snapshot)
        if (listener) listener(text);
}

}  // namespace lip
