/*
 * Publishes the scene's mini-game manager and answers colour lookups by shade id. Awake lets the
 * latest manager take over the static instance, and both lookups go through Row, which returns a
 * usable colour for any id.
 */
#include "minigame/SubGameManager.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/scene/SceneLibrary.h"

namespace lip {

LIP_REGISTER_COMPONENT(SubGameManager)

SubGameManager* SubGameManager::instance = nullptr;

namespace {
// The runner's lookup: one past the end means the last row; anything further out is a scene fault, logged.
Color Row(const std::vector<Color>& table, int id, const char* tableName) {
    const int n = static_cast<int>(table.size());
    if (n == 0) {
        Log::Error(std::string("SubGameManager: ") + tableName + " is empty");
        return Color{1, 1, 1, 1};
    }
    // With five rows, id 5 quietly gives row 4; id 7 also gives row 4 and id -1 gives row 0, but
    // both are logged.
    if (id == n) return table[static_cast<size_t>(n - 1)];
    if (id < 0 || id > n) {
        Log::Error(std::string("SubGameManager: shade id ") + std::to_string(id) + " is outside " + tableName);
        return table[static_cast<size_t>(id < 0 ? 0 : n - 1)];
    }
    return table[static_cast<size_t>(id)];
}
}  // namespace

void SubGameManager::Awake() { instance = this; }

void SubGameManager::OnDestroy() {
    // If a newer manager has already taken over, destroying the old one must leave its pointer
    // alone.
    if (instance == this) instance = nullptr;
}

void SubGameManager::LevelCompletedEnd() { SceneManager::LoadScene("Game"); }

Color SubGameManager::ShadeColor(int id) const { return Row(shadeColor, id, "shadeColor"); }
Color SubGameManager::ShadeRimColor(int id) const { return Row(shadeRimColor, id, "shadeRimColor"); }

}  // namespace lip
