#pragma once
// A level of the shipped "Game" scene, started the way a saved game starts it.
#include <cstddef>

#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/core/Engine.h"
#include "support/Harness.h"

namespace lip::test {

// Starts "Game" on the given level and returns that level's root, or null when the scene or the level is missing.
// The manager activates the level on the first frame; the level's own components start on the next.
inline GameObject* StartShippedLevel(Harness& h, int level) {
    GameData::SetLevel(level);
    if (!h.engine().LoadSceneNow("Game")) return nullptr;
    h.Step(2);
    GameManager* gm = GameManager::instance;
    if (!gm || gm->levels.size() <= static_cast<size_t>(level)) return nullptr;
    return gm->levels[static_cast<size_t>(level)].Get();
}

}  // namespace lip::test
